// The contract between the executables and the loadable archive module: its
// file name and the one C entry point it exports.
#pragma once

#include <cstddef>

#include "hostlib/common/error.hpp"
#include "hostlib/i18n/translate.hpp"

namespace corvel::utils {

inline constexpr const char* kUnzipModuleFileName = "libcorvel_unzip.so";
inline constexpr const char* kUnzipModuleEntry = "corvel_utils_unzip";

// `translate` is the executable's translation function: the module's own copy of
// the catalogue state is never initialised, so its messages go through this one.
using UnzipEntry = void (*)(const char* zipFilename, std::size_t zipFilenameLength, const char* destPath,
                            std::size_t destPathLength, const vantle::i18n::TranslateFunc* translate,
                            vantle::Status* result);

}  // namespace corvel::utils

extern "C" void corvel_utils_unzip(const char* zipFilename, std::size_t zipFilenameLength, const char* destPath,
                                   std::size_t destPathLength, const vantle::i18n::TranslateFunc* translate,
                                   vantle::Status* result);
