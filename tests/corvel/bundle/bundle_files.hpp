// What the bundler's tests share: documents written into a temporary folder,
// and the test run inside it, as the user runs corvel inside theirs.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_dir.hpp"

namespace corvel::bundle {

using Files = std::map<std::string, std::string>;

class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::filesystem::path& path) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~ScopedWorkingDirectory() { std::filesystem::current_path(old_); }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  std::filesystem::path old_;
};

inline void WriteAll(const std::filesystem::path& dir, const Files& files) {
  for (const auto& [name, content] : files) {
    std::filesystem::create_directories((dir / name).parent_path());
    corvel::testing::WriteFile(dir / name, content);
  }
}

inline void WriteAll(const corvel::testing::TempDir& dir, const Files& files) { WriteAll(dir.path(), files); }

}  // namespace corvel::bundle
