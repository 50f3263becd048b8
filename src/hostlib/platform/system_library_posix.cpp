/*
 * Opens, searches and closes the library with dlopen, dlsym and dlclose, turning a failure into
 * the install message.
 */
#include "hostlib/platform/system_library.hpp"

#include <dlfcn.h>

namespace vantle {
namespace {

std::string LastLoaderError() {
  const char* reason = dlerror();
  return reason ? reason : "unknown error";
}

}  // namespace

Result<SystemLibrary> SystemLibrary::Open(std::string soname, std::string package) {
  // RTLD_NOW makes unresolved references fail here instead of at a later call; RTLD_LOCAL keeps
  // the symbols from libraries loaded afterwards.
  void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return Fail(MissingLibraryMessage(soname, package, LastLoaderError()));
  return SystemLibrary(handle, std::move(soname), std::move(package));
}

SystemLibrary::~SystemLibrary() {
  if (handle_) dlclose(handle_);
}

Result<void*> SystemLibrary::Symbol(const char* name) const {
  dlerror();  // a symbol may legitimately be null; only dlerror tells a failure apart
  void* address = dlsym(handle_, name);
  // A null address is refused even without a loader error; the reason is then "unknown error".
  if (!address) return Fail(MissingLibraryMessage(soname_, package_, LastLoaderError()));
  return address;
}

}  // namespace vantle
