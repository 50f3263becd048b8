// A file's next content, made ready before the content is known: a temporary
// file beside the file, with the room the content needs already reserved, that
// later takes the content in one write and is renamed over the file. A token
// refresh prepares it before sending a single-use refresh token, so that a disk
// without room ends the command while the stored token is still good.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "hostlib/common/error.hpp"
#include "hostlib/platform/unique_fd.hpp"

namespace vantle::configuration {

class FileReplacement {
 public:
  // Creates the temporary file beside the file at `path` (beside the file a
  // symbolic link leads to, which stays), gives it the mode the file has (0600
  // for a new file), reserves `room` bytes on the disk and syncs it. Fails as a
  // plain write of the file would: a file the user made read-only is refused.
  static Result<FileReplacement> Reserve(const std::string& path, std::size_t room);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Removes the temporary file unless it was committed.
  ~FileReplacement();

  // Writes `bytes` into the temporary file in one write, syncs it, renames it
  // over the file and syncs the folder. Content up to the reserved room needs
  // no more space on the disk. On failure the file keeps its old content and
  // the temporary file is gone. At most once.
  Status Commit(std::string_view bytes);

  // Removes the temporary files beside the file at `path` that writers killed
  // before they could commit or remove them left behind. Only for a caller
  // holding the file's lock: no other writer's file is then in use.
  static void RemoveLeftovers(const std::string& path);

  // The temporary file's path, while it exists.
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  FileReplacement(std::string shownPath, std::string target, std::string temporary, UniqueFd fd)
      : shownPath_(std::move(shownPath)), target_(std::move(target)), temporary_(std::move(temporary)),
        fd_(std::move(fd)) {}
  void Discard();

  std::string shownPath_;  // the path as the caller named it, for messages
  std::string target_;     // the file the links lead to, which is replaced
  std::string temporary_;  // empty once committed or discarded
  UniqueFd fd_;
};

}  // namespace vantle::configuration
