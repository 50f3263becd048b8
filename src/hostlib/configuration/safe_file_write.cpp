#include "hostlib/configuration/safe_file_write.hpp"

#include <cerrno>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hostlib/configuration/file_replacement.hpp"
#include "hostlib/configuration/file_system.hpp"

namespace vantle::configuration {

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
  auto replacement = FileReplacement::Reserve(path, bytes.size());
  if (!replacement) return std::unexpected(replacement.error());
  return replacement->Commit(bytes);
}

}  // namespace vantle::configuration
