// Files reached one name at a time beneath an open directory, never through a
// symbolic link (or, on Windows, a reparse point), so that nothing swapped in
// meanwhile can redirect a write. The calls keep the POSIX shape: a descriptor,
// or -1 or a non-zero result with errno set (ELOOP where a link is in the way).
#pragma once

#include <string>

namespace vantle::platform {

// What StatAt says about a name, without following a link.
struct EntryStatus {
  bool link = false;
  bool directory = false;
  bool regular = false;
  unsigned mode = 0;  // the permission bits (on Windows only the write bits say anything)
};

// The directory at `path`, following links (it is the user's own choice).
int OpenDirectory(const char* path);
// The directory `name` in `directory`, not through a link.
int OpenDirectoryAt(int directory, const char* name);
int MakeDirectoryAt(int directory, const char* name, unsigned mode);
// `name` in `directory` opened for writing, created (with `mode`) or emptied;
// never through a link, and without waiting on a FIFO.
int CreateFileAt(int directory, const char* name, unsigned mode);
int StatAt(int directory, const char* name, EntryStatus& status);
// StatAt for a whole path, and for an open descriptor.
int StatNoFollow(const char* path, EntryStatus& status);
int StatOpen(int fd, EntryStatus& status);
// Whether the descriptor is a regular file.
bool IsRegularFile(int fd);
int ChangeModeAt(int directory, const char* name, unsigned mode);
int RenameAt(int fromDirectory, const char* from, int toDirectory, const char* to);
// Swaps two names in one step where the file system can (RENAME_EXCHANGE);
// fails with ENOSYS or EINVAL where it cannot, as on Windows.
int ExchangeAt(int fromDirectory, const char* from, int toDirectory, const char* to);
// `name` in `directory` opened for reading, not through a link and without
// waiting on a FIFO.
int OpenFileAt(int directory, const char* name);
// The text of the link `name` in `directory`; -1 with EINVAL when it is none.
int ReadLinkAt(int directory, const char* name, std::string& target);
// `relative` ("/"-separated) below `folder` resolved by the system in one step,
// refusing every link (EXDEV for a way out, ELOOP for a link on the way);
// ENOSYS where the system cannot, and the caller walks the path itself.
int OpenBeneathAtOnce(int folder, const char* relative);
// Creates `path` (one directory, its parent existing) with `mode`.
int MakeDirectory(const char* path, unsigned mode);

}  // namespace vantle::platform
