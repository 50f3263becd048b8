// What a path looks like on each system: its separator, and the volume name
// (a drive letter or a UNC share on Windows) that may stand before its root.
#pragma once

#include <cstddef>
#include <string_view>

namespace vantle::platform {

// The separator the system writes: '/', or '\' on Windows.
char PathSeparator();

// Whether `c` separates path elements: '/', and on Windows '\' too.
bool IsPathSeparator(char c);

// The length of the volume name that `path` starts with: 0 on POSIX; on Windows
// 2 for "C:", the length of "\\server\share" for a UNC path, else 0.
std::size_t VolumeNameLength(std::string_view path);

// Whether the system reads file names the Windows way (devices such as NUL in
// every folder, streams after ':', trailing dots and spaces dropped), so that
// names from elsewhere must be checked against those readings.
bool ReadsWindowsNames();

}  // namespace vantle::platform
