// The entry point of the loadable archive module: the executables load it, and
// with it libzip and the compression libraries, only when unpacking an SDK.
#include "corvel/utils/module/unzip_module.hpp"

#include <exception>

#include "corvel/i18n/translate.hpp"
#include "corvel/utils/unzip.hpp"

extern "C" __attribute__((visibility("default"))) void corvel_utils_unzip(const char* zipFilename,
                                                                         std::size_t zipFilenameLength,
                                                                         const char* destPath,
                                                                         std::size_t destPathLength,
                                                                         const vantle::i18n::TranslateFunc* translate,
                                                                         vantle::Status* result) {
  // Nothing may unwind out of a C entry point, least of all into an executable
  // with its own copy of the C++ runtime.
  try {
    corvel::i18n::SetT(*translate);
    *result = corvel::utils::Unzip(std::string_view(zipFilename, zipFilenameLength),
                                   std::string_view(destPath, destPathLength));
  } catch (const std::exception& fault) {
    *result = vantle::Fail(fault.what());
  } catch (...) {
    *result = vantle::Fail("unpacking stopped on an unknown fault");
  }
}
