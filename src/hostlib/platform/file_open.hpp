// Opening files by path, each system's way: descriptors that programs started
// later do not inherit, binary data on Windows, and the few calls beyond open
// that differ between systems. Results keep the POSIX shape: -1 with errno.
#pragma once

#include <optional>
#include <string>

namespace vantle::platform {

int OpenForReading(const char* path);
// For reading, without waiting on a FIFO or taking a terminal as the controlling one.
int OpenForReadingNoWait(const char* path);
// For appending, created with `mode` when missing.
int OpenForAppending(const char* path, unsigned mode);
// A new file for writing; fails with EEXIST when `path` exists.
int CreateExclusive(const char* path, unsigned mode);
// Reads up to `size` bytes at `offset` without moving the file position.
long long ReadAt(int fd, char* data, std::size_t size, long long offset);
// Gives the file open as `fd` the permissions of the regular file `existing`, if there is one.
void TakeModeOf(const char* existing, int fd);
// Where the symbolic link `path` leads, resolved; nothing when it is no link.
std::optional<std::string> ResolvedLink(const char* path);
// Puts `from` in the place of `to`, replacing a file there, in one step.
int ReplaceFile(const char* from, const char* to);
// Writes what is buffered for `fd` through to the disk.
int FlushToDisk(int fd);

}  // namespace vantle::platform
