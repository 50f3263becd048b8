#include "hostlib/configuration/file_system.hpp"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "hostlib/common/system_reason.hpp"
#include "hostlib/platform/directory_files.hpp"
#include "hostlib/platform/file_open.hpp"

namespace vantle::configuration {

Error SystemError(const std::string& operation, const std::string& path, int errnum) {
  const std::string reason = SystemReason(errnum);
  ErrorKind kind = ErrorKind::Generic;
  if (errnum == EACCES || errnum == EPERM) kind = ErrorKind::PermissionDenied;
  if (errnum == ENOENT) kind = ErrorKind::NotFound;
  return Error(operation + " " + path + ": " + reason, kind);
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Status MakeDirectories(const std::string& directory, mode_t mode) {
  struct stat info {};
  if (::stat(directory.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return {};
    return std::unexpected(SystemError("mkdir", directory, ENOTDIR));
  }
  if (errno != ENOENT) return std::unexpected(SystemError("mkdir", directory, errno));

  // Strip trailing slashes, then make the parent first.
  std::string trimmed = directory;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::size_t slash = trimmed.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (auto parent = MakeDirectories(trimmed.substr(0, slash), mode); !parent) return parent;
  }
  if (platform::MakeDirectory(trimmed.c_str(), mode) != 0) {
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
      if (errno == EINTR) continue;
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
