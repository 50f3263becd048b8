// Preloaded (LD_PRELOAD) into corvel-local by the end-to-end tests: dlopen of a
// soname listed in CORVEL_HIDDEN_LIBRARIES (separated by ':') fails as it would
// on a system without that library, with the dynamic loader's own error.
#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool Hidden(std::string_view file) {
  const char* list = std::getenv("CORVEL_HIDDEN_LIBRARIES");
  std::string_view names = list ? list : "";
  while (!names.empty()) {
    const std::size_t colon = names.find(':');
    if (names.substr(0, colon) == file) return true;
    if (colon == std::string_view::npos) break;
    names.remove_prefix(colon + 1);
  }
  return false;
}

}  // namespace

extern "C" void* dlopen(const char* file, int mode) noexcept {
  using Open = void* (*)(const char*, int);
  static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
  if (file && Hidden(file)) {
    // A path that cannot exist: the loader fails and explains it as for a missing file.
    const std::string nowhere = std::string("/nonexistent-corvel-test-directory/") + file;
    return next(nowhere.c_str(), mode);
  }
  return next(file, mode);
}
