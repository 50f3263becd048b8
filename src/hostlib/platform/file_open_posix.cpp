/*
 * Wraps the POSIX calls for opening, reading, writing and replacing files, keeping no state
 * between calls. Failures mostly stay as the system reports them, -1 with errno; ReserveRoom
 * returns the error number instead, and the helpers that return nothing ignore failures.
 */
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "hostlib/platform/file_open.hpp"

namespace vantle::platform {

int OpenForReading(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC); }

// O_NONBLOCK lets a FIFO open at once even with no writer, and it stays in force for later reads
// on the descriptor.
int OpenForReadingNoWait(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); }

int OpenForAppending(const char* path, unsigned mode) {
  return ::open(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, static_cast<mode_t>(mode));
}

int CreateExclusive(const char* path, unsigned mode) {
  return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
}

long long ReadAt(int fd, char* data, std::size_t size, long long offset) {
  return ::pread(fd, data, size, static_cast<off_t>(offset));
}

void TakeModeOf(const char* existing, int fd) {
  struct stat status {};
  // The mask keeps the permission bits and drops the file type: 0100644 becomes 0644.
  if (::stat(existing, &status) == 0 && S_ISREG(status.st_mode)) ::fchmod(fd, status.st_mode & 07777);
}

std::optional<std::string> ResolvedLink(const char* path) {
  struct stat link {};
  // lstat looks at the link itself, where stat would already have followed it.
  if (::lstat(path, &link) != 0 || !S_ISLNK(link.st_mode)) return std::nullopt;
  // Given nullptr, realpath allocates the result, which must be freed here. It fails for a link
  // that leads nowhere, and the caller then gets nothing.
  char* resolved = ::realpath(path, nullptr);
  if (!resolved) return std::nullopt;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

int RenameOver(const char* from, const char* to) { return ::rename(from, to); }

int FlushToDisk(int fd) { return ::fsync(fd); }

int CreateUnique(std::string& prefix) {
  // mkostemp overwrites these six characters in place, which is how `prefix` comes to hold the
  // name taken.
  prefix += "XXXXXX";
  return ::mkostemp(prefix.data(), O_CLOEXEC);
}

int ReserveRoom(int fd, std::size_t room) {
  if (room == 0) return 0;  // a length of 0 is refused, and needs nothing
  int failure = 0;
  do {
    // The error comes back as the result, not in errno, so the retry tests `failure`.
    failure = ::posix_fallocate(fd, 0, static_cast<off_t>(room));
  } while (failure == EINTR);
  return failure;
}

long long WriteAt(int fd, const char* data, std::size_t size, long long offset) {
  return ::pwrite(fd, data, size, static_cast<off_t>(offset));
}

int TruncateTo(int fd, long long size) { return ::ftruncate(fd, static_cast<off_t>(size)); }

int ChangeMode(int fd, unsigned mode) { return ::fchmod(fd, static_cast<mode_t>(mode)); }

int ModeOf(const char* path, unsigned& mode) {
  struct stat info {};
  if (::stat(path, &info) != 0) return -1;
  mode = info.st_mode & 07777;
  return 0;
}

int CheckWritable(const char* path) { return ::access(path, W_OK); }

int SyncFolder(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  // Some file systems cannot sync a folder (EINVAL); their renames are as lasting as they get.
  int result = ::fsync(fd);
  if (result != 0 && errno == EINVAL) result = 0;
  // close may change errno, so the sync's own error is kept across it.
  const int failure = errno;
  ::close(fd);
  errno = failure;
  return result;
}

int RemoveFile(const char* path) { return ::unlink(path); }

void RemoveNamed(const char* folder, const std::string& prefix, std::size_t extra) {
  DIR* opened = ::opendir(folder);
  if (opened == nullptr) return;
  while (const dirent* entry = ::readdir(opened)) {
    const std::string_view name = entry->d_name;
    // The length must match too: with prefix "a.txt." and 6 extra, "a.txt.Ab12Cd" goes and
    // "a.txt.backup1" stays. The name is taken relative to the open folder, so no path has to be
    // built.
    if (name.size() == prefix.size() + extra && name.starts_with(prefix)) ::unlinkat(::dirfd(opened), entry->d_name, 0);
  }
  ::closedir(opened);
}

int ReadLinkPath(const char* path, std::string& target) {
  target.assign(PATH_MAX, '\0');
  const ssize_t n = ::readlink(path, target.data(), target.size());
  if (n < 0) return -1;
  // readlink adds no terminator; its count alone says where the text ends.
  target.resize(static_cast<std::size_t>(n));
  return 0;
}

}  // namespace vantle::platform
