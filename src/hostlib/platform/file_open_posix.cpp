#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "hostlib/platform/file_open.hpp"

namespace vantle::platform {

int OpenForReading(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC); }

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
  if (::stat(existing, &status) == 0 && S_ISREG(status.st_mode)) ::fchmod(fd, status.st_mode & 07777);
}

std::optional<std::string> ResolvedLink(const char* path) {
  struct stat link {};
  if (::lstat(path, &link) != 0 || !S_ISLNK(link.st_mode)) return std::nullopt;
  char* resolved = ::realpath(path, nullptr);
  if (!resolved) return std::nullopt;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

int ReplaceFile(const char* from, const char* to) { return ::rename(from, to); }

int FlushToDisk(int fd) { return ::fsync(fd); }

}  // namespace vantle::platform
