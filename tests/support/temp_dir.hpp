// Test helpers: a temporary directory removed at the end of the test, a guard
// that sets an environment variable for the test's duration, and file helpers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corvel::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

class ScopedEnv {
 public:
  // Sets `name` to `value`, or unsets it when `value` is empty optional.
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

std::string ReadFile(const std::filesystem::path& path);

// `slashed` written with the system's separator: expectations about paths the
// program joins are written with '/' and read as the system writes them.
std::string SystemPath(std::string slashed);

// Why this process cannot make symbolic links (Windows grants it only to
// administrators and developer mode; Wine not at all), or nothing when it can.
// Tests that plant links skip with this reason.
const std::optional<std::string>& WhySymbolicLinksCannotBeMade();
void WriteFile(const std::filesystem::path& path, const std::string& content);

}  // namespace corvel::testing
