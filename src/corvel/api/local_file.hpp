// File reading and writing for the clients, with error texts that name the
// operation and the file ("open spec.yaml: no such file or directory").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hostlib/common/error.hpp"

namespace corvel::api {

// The whole file at `path`. A regular file is read whatever its size; anything
// else (a pipe, a device such as /dev/zero) is read up to the limit of a
// document taken from a local server, 256 MiB, and refused past it with an
// error naming the file.
vantle::Result<std::string> ReadLocalFile(const std::string& path);

// A file written piece by piece under a temporary name beside `path` and put in
// its place only by Commit: a write that fails half-way leaves no partial file
// under the name, and an earlier file of that name untouched. The new file has
// the permissions of the one it replaces, or 0644 less the umask; a symbolic
// link at `path` is followed, so its target is the file replaced. Errors name
// `path`, the file the user asked for.
//
// The temporary name is ".NAME.PID.part" (utils/scratch_names.hpp): what a
// process killed while writing left there is removed by the next writer of the
// same file.
class ReplacingFile {
 public:
  explicit ReplacingFile(std::string path) : path_(std::move(path)) {}
  ~ReplacingFile();  // removes the temporary file unless committed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The temporary file is created on the first write.
  vantle::Status Write(std::string_view piece);
  // Closes the file, creating it when nothing was written. It stays under its
  // temporary name, which no other process writes, so that this one can read
  // it whole before it is put in place (or never is).
  vantle::Status Close();
  // Closes the file when open and renames it over `path`.
  vantle::Status Commit();

  // The file the user asked for.
  const std::string& path() const { return path_; }
  // The bytes written so far.
  std::uint64_t size() const { return size_; }
  // Where they are until Commit; empty before the first write.
  const std::string& temporaryPath() const { return temporary_; }

 private:
  vantle::Status Open();

  std::string path_;
  std::string target_;     // `path_` with a final symbolic link resolved
  std::string temporary_;  // empty until opened
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace corvel::api
