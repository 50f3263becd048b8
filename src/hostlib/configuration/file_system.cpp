/*
 * Wraps system and platform file calls for directory creation, whole-file reads and existence
 * checks. SystemError turns an errno value into an Error with a matching kind, and the creating
 * and reading functions report their failures through it. Directory creation recurses towards the
 * root until it meets something that exists, then makes the missing levels on the way back. Paths
 * are split as text, with separators and volume prefixes judged by the platform helpers.
 */
#include "hostlib/configuration/file_system.hpp"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "hostlib/common/system_reason.hpp"
#include "hostlib/platform/directory_files.hpp"
#include "hostlib/platform/file_open.hpp"
#include "hostlib/platform/path_rules.hpp"

namespace vantle::configuration {

Error SystemError(const std::string& operation, const std::string& path, int errnum) {
  const std::string reason = SystemReason(errnum);
  ErrorKind kind = ErrorKind::Generic;
  if (errnum == EACCES || errnum == EPERM) kind = ErrorKind::PermissionDenied;
  if (errnum == ENOENT) kind = ErrorKind::NotFound;
  return Error(operation + " " + path + ": " + reason, kind);
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t volume = platform::VolumeNameLength(path);
  std::size_t slash = path.size();
  while (slash > volume && !platform::IsPathSeparator(path[slash - 1])) --slash;
  // With no separator after the volume, "file.txt" gives ".", while a path on a volume gives the
  // volume prefix alone.
  if (slash == volume) return volume == 0 ? "." : path.substr(0, volume);
  if (slash == volume + 1) return path.substr(0, slash);  // the root
  // Drops the separator too: in "a/b/c.txt" slash stops at 4, so the first 3 characters, "a/b",
  // are returned.
  return path.substr(0, slash - 1);
}

Status MakeDirectories(const std::string& directory, mode_t mode) {
  struct stat info {};
  if (::stat(directory.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return {};
    return std::unexpected(SystemError("mkdir", directory, ENOTDIR));
  }
  // Only a missing entry is worth creating; a failure such as EACCES is reported without trying.
  if (errno != ENOENT) return std::unexpected(SystemError("mkdir", directory, errno));

  // Strip trailing slashes, then make the parent first.
  std::string trimmed = directory;
  // At least one character after the volume is kept, so "/" does not shrink to an empty path.
  const std::size_t volume = platform::VolumeNameLength(trimmed);
  while (trimmed.size() > volume + 1 && platform::IsPathSeparator(trimmed.back())) trimmed.pop_back();
  std::size_t slash = trimmed.size();
  while (slash > volume && !platform::IsPathSeparator(trimmed[slash - 1])) --slash;
  // Ends the recursion: "/a/b" has slash at 3 and makes "/a" first, but for "/a" slash is 1 and
  // for "a" it is 0, so neither has a parent to make.
  if (slash > volume + 1) {
    if (auto parent = MakeDirectories(trimmed.substr(0, slash - 1), mode); !parent) return parent;
  }
  if (platform::MakeDirectory(trimmed.c_str(), mode) != 0) {
    // Saved at once because the stat below can overwrite errno.
    const int failure = errno;
    // Someone else may have made it in the meantime.
    if (::stat(trimmed.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
    return std::unexpected(SystemError("mkdir", trimmed, failure));
  }
  return {};
}

Result<std::string> ReadWholeFile(const std::string& path) {
  const int fd = platform::OpenForReading(path.c_str());
  if (fd < 0) return std::unexpected(SystemError("open", path, errno));
  std::string content;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the call before any byte arrived, so the read is repeated.
      if (errno == EINTR) continue;
      // close may change errno, so the read's own failure is kept first.
      const int failure = errno;
      ::close(fd);
      return std::unexpected(SystemError("read", path, failure));
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

bool PathExists(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return true;
  return errno != ENOENT && errno != ENOTDIR;
}

}  // namespace vantle::configuration
