#include "hostlib/configuration/safe_file_write.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hostlib/configuration/file_system.hpp"

namespace vantle::configuration {
namespace {

Status WriteAll(int fd, std::string_view bytes, const std::string& shownPath) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SystemError("write", shownPath, errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

Result<std::string> ResolveSymbolicLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0) return std::unexpected(SystemError("readlink", current, errno));
    target.resize(static_cast<std::size_t>(n));
    current = target.starts_with('/') ? target : DirectoryOf(current) + "/" + target;
  }
  return std::unexpected(SystemError("open", path, ELOOP));
}

Status WriteFileSafely(const std::string& path, std::string_view bytes) {
  const auto target = ResolveSymbolicLinks(path);
  if (!target) return std::unexpected(target.error());

  mode_t mode = 0600;
  struct stat info {};
  if (::stat(target->c_str(), &info) == 0) {
    // Renaming over the file needs only a writable directory: refuse as a plain
    // write would, so a file the user made read-only (or unreadable) is never replaced.
    if (::access(target->c_str(), W_OK) != 0) return std::unexpected(SystemError("open", path, errno));
    mode = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return std::unexpected(SystemError("open", path, errno));
  }

  const std::string directory = DirectoryOf(*target);
  const std::size_t slash = target->find_last_of('/');
  const std::string name = slash == std::string::npos ? *target : target->substr(slash + 1);
  std::string temporary = directory + "/." + name + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  // The temporary file is an implementation detail: report failures against the real path.
  if (fd < 0) return std::unexpected(SystemError("open", path, errno));

  auto fail = [&](Error error) -> Status {
    ::close(fd);
    ::unlink(temporary.c_str());
    return std::unexpected(std::move(error));
  };
  if (::fchmod(fd, mode) != 0) return fail(SystemError("chmod", path, errno));
  if (auto written = WriteAll(fd, bytes, path); !written) return fail(written.error());
  if (::fsync(fd) != 0) return fail(SystemError("sync", path, errno));
  if (::close(fd) != 0) {
    const int failure = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(SystemError("close", path, failure));
  }
  if (::rename(temporary.c_str(), target->c_str()) != 0) {
    const int failure = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(SystemError("rename", path, failure));
  }
  return {};
}

}  // namespace vantle::configuration
