/*
 * Writes a file in two steps, reserving a replacement of the needed size and then committing the
 * bytes to it, and resolves symbolic links by reading one link at a time.
 */
#include "hostlib/configuration/safe_file_write.hpp"

#include <cerrno>

#include "hostlib/configuration/file_replacement.hpp"
#include "hostlib/configuration/file_system.hpp"
#include "hostlib/platform/directory_files.hpp"
#include "hostlib/platform/file_open.hpp"
#include "hostlib/platform/path_rules.hpp"

namespace vantle::configuration {

Result<std::string> ResolveSymbolicLinks(const std::string& path) {
  std::string current = path;
  // The limit ends a cycle such as a -> b -> a, which is then reported as ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    platform::EntryStatus info;
    // A failed status call also ends the walk successfully, so a link to a file not yet created
    // resolves to that file's path.
    if (platform::StatNoFollow(current.c_str(), info) != 0 || !info.link) return current;
    std::string target;
    if (platform::ReadLinkPath(current.c_str(), target) != 0) {
      return std::unexpected(SystemError("readlink", current, errno));
    }
    const bool absolute = platform::VolumeNameLength(target) > 0 || (!target.empty() && platform::IsPathSeparator(target[0]));
    // A relative target counts from the link's own directory: "/a/link" pointing to "b/c" becomes
    // "/a/b/c".
    current = absolute ? target : DirectoryOf(current) + platform::PathSeparator() + target;
  }
  return std::unexpected(SystemError("open", path, ELOOP));
}

Status WriteFileSafely(const std::string& path, std::string_view bytes) {
  auto replacement = FileReplacement::Reserve(path, bytes.size());
  if (!replacement) return std::unexpected(replacement.error());
  return replacement->Commit(bytes);
}

}  // namespace vantle::configuration
