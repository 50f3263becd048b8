// What the bundler's tests share: documents written into a temporary folder,
// and the test run inside it, as the user runs corvel inside theirs.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "corvel/bundle/bundle_document.hpp"
#include "hostlib/common/error.hpp"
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

// Bundles the file at `path` as the commands do: read once, then bundled from
// that text. A file that cannot be read is bundled from no text.
inline vantle::Result<std::optional<std::string>> BundleFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return BundleLocalFile(path, text);
}

}  // namespace corvel::bundle
