// SDK archive extraction: unpacks a downloaded SDK archive below a target
// directory, replacing what an earlier unpacking of the same SDK left there.
#pragma once

#include <cstddef>
#include <string_view>

#include "hostlib/common/error.hpp"

namespace corvel::utils {

// Entry names this long or longer are refused for files (not for directories).
inline constexpr std::size_t MaxEntryNameLength = 150;

// Unpacks the archive `zipFilename` (normally destPath/NAME.zip) below `destPath`.
//
// First removes destPath/NAME, NAME being the archive's file name without its
// ".zip", when it lies strictly inside destPath. Then writes the entries in the
// order of the central directory: directories with permission 0755, files with
// the permission bits the archive records (0644 when it records none), missing
// parents with 0755. An entry that would leave destPath (a ".." element, an
// absolute name, a symbolic link on the way) and a symbolic-link entry are
// refused. Stops at the first failure with an error that names the entry; what
// was written before stays. Without the system's libzip it fails before touching
// anything, with a message that names the library and its Debian package.
vantle::Status Unzip(std::string_view zipFilename, std::string_view destPath);

}  // namespace corvel::utils
