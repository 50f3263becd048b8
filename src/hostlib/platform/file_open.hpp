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
int RenameOver(const char* from, const char* to);
// Writes what is buffered for `fd` through to the disk.
int FlushToDisk(int fd);

// What a file replacement needs: a new file of a unique name ("<prefix>" and
// six characters, `prefix` replaced by the name taken), room reserved on the
// disk, a write and a cut at given places, the permission bits, and a folder's
// names on the disk after a rename (nothing to do on Windows, whose
// replacement writes through).
int CreateUnique(std::string& prefix);
int ReserveRoom(int fd, std::size_t room);  // 0, or the error number
long long WriteAt(int fd, const char* data, std::size_t size, long long offset);
int TruncateTo(int fd, long long size);
int ChangeMode(int fd, unsigned mode);
// The permission bits of the file at `path` (following links); -1 with errno when it is not there.
int ModeOf(const char* path, unsigned& mode);
// Whether this process may write the file at `path`: 0, or -1 with errno.
int CheckWritable(const char* path);
int SyncFolder(const char* path);
int RemoveFile(const char* path);
// Removes the files in `folder` whose names are `prefix` and `extra` more characters.
void RemoveNamed(const char* folder, const std::string& prefix, std::size_t extra);
// The text of the symbolic link at `path` (on Windows the full path it leads
// to); -1 with EINVAL when it is none.
int ReadLinkPath(const char* path, std::string& target);

}  // namespace vantle::platform
