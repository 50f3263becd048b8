#include <windows.h>

#include "hostlib/platform/system_library.hpp"
#include "hostlib/platform/wide_text_windows.hpp"

namespace vantle {

Result<SystemLibrary> SystemLibrary::Open(std::string soname, std::string package) {
  // Only the system's folders and the program's own: never the working directory.
  HMODULE handle = LoadLibraryExW(platform::Widen(soname).c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (!handle) return Fail(MissingLibraryMessage(soname, package, platform::SystemMessage(GetLastError())));
  return SystemLibrary(reinterpret_cast<void*>(handle), std::move(soname), std::move(package));
}

SystemLibrary::~SystemLibrary() {
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

Result<void*> SystemLibrary::Symbol(const char* name) const {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), name);
  // The loader's text does not name the function, as dlerror's does.
  if (!address) {
    return Fail(MissingLibraryMessage(soname_, package_, std::string(name) + ": " + platform::SystemMessage(GetLastError())));
  }
  return reinterpret_cast<void*>(address);
}

}  // namespace vantle
