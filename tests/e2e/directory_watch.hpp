// Waits for a file or folder to appear in a directory, on the kernel's word
// (inotify) rather than by polling against the clock.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace corvel::e2e {

class DirectoryWatch {
 public:
  // Watches `directory` from now on; start it before what creates the entry.
  explicit DirectoryWatch(const std::filesystem::path& directory);
  ~DirectoryWatch();
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  // The name of the first entry that exists or is created in the directory
  // and that `wanted` accepts; none when `limit` passes first (the limit only
  // keeps a broken test from hanging).
  std::optional<std::string> WaitFor(const std::function<bool(const std::string&)>& wanted,
                                     std::chrono::milliseconds limit = std::chrono::minutes(2));

 private:
  std::filesystem::path directory_;
  int fd_ = -1;
};

}  // namespace corvel::e2e
