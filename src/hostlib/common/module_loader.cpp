/*
 * Finds the running executable's directory through /proc, loads a shared library from it by
 * absolute path and looks up one symbol, turning loader failures into error results.
 */
#include "hostlib/common/module_loader.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace vantle {
namespace {

// The directory of the running executable, from /proc/self/exe.
std::string ExecutableDirectory() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // Falls back to the working directory when the link cannot be read.
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

Result<void*> LoadModuleSymbol(const std::string& fileName, const std::string& symbol) {
  const std::string path = ExecutableDirectory() + "/" + fileName;
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps the
  // module's symbols from resolving references in modules loaded afterwards.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    return Fail("cannot load " + path + ": " + (reason ? reason : "unknown error"));
  }
  void* address = dlsym(handle, symbol.c_str());
  if (!address) return Fail("cannot find " + symbol + " in " + path);
  return address;
}

}  // namespace vantle
