// SDK archive extraction: unpacks a downloaded SDK archive below a target
// directory, replacing what an earlier unpacking of the same SDK left there
// whole or not at all.
#pragma once

#include <cstddef>
#include <string_view>

#include "hostlib/common/error.hpp"

namespace corvel::utils {

// Entry names this long or longer are refused for files (not for directories).
inline constexpr std::size_t MaxEntryNameLength = 150;

// Unpacks the archive `zipFilename` (normally destPath/NAME.zip) below `destPath`.
//
// The entries are written, in the order of the central directory, into a
// hidden scratch folder inside destPath (".NAME.PID.unpack"): directories with
// permission 0755, files with the permission bits the archive records (0644
// when it records none), missing parents with 0755. An entry that would leave
// the target (a ".." element, an absolute name) and a symbolic-link entry are
// refused. Only when every entry is written does the result take the place of
// the earlier one: destPath/NAME (when it lies strictly inside destPath) is
// replaced whole by one rename, even when the archive holds no NAME, and every
// other top-level file by a rename over the file of that name (see
// UnpackedTree::Place); a symbolic link on the way in destPath is refused.
//
// A failure at any entry, or an interrupt (SIGINT, SIGTERM: see
// hostlib/platform/interrupt_hold.hpp), leaves destPath as it was, and the
// scratch folder goes before the process ends; errors name the entry and the
// reason. Leftovers of unpackings of the same archive name whose process has
// died are removed first; where such a process was killed between moving the
// earlier destPath/NAME aside and renaming its own in, leaving no NAME, the
// earlier one is put back first. Without the system's libzip it fails before
// touching anything, with a message that names the library and its Debian
// package.
//
// `readFrom`, when given, is the file read instead of `zipFilename` (a
// download still under its temporary name); `zipFilename` still names the
// archive in messages and gives NAME.
vantle::Status Unzip(std::string_view zipFilename, std::string_view destPath, std::string_view readFrom = {});

}  // namespace corvel::utils
