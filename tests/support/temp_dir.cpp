/*
 * Gives tests a private directory and reversible environment changes, both tied to object
 * lifetime: constructors acquire, destructors undo. Setup throws when no directory can be made,
 * whereas cleanup collects errors in an error_code and goes on. The file helpers work on raw
 * bytes, and the symbolic link probe itself uses a TempDir.
 */
#include "support/temp_dir.hpp"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "hostlib/platform/environment.hpp"

namespace corvel::testing {

TempDir::TempDir() {
  // A new directory of a random name: create_directory says whether it was new.
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("corvel-test-" + std::to_string(random() % 1000000000000ULL));
    std::error_code ec;
    // False both for a name already taken and for an error, so either one leads to another random
    // name.
    if (std::filesystem::create_directory(candidate, ec)) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, ec);
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no temporary directory could be created");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only directories behind; make them writable before removal.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // The iterator descends into a directory only when it is incremented, so widening the
    // permissions here lets the next step open it.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // The old value is copied before the variable changes, because the pointer from getenv may not
  // outlive that change.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  vantle::platform::SetEnvironmentValue(name_.c_str(), value);
}

ScopedEnv::~ScopedEnv() {
  vantle::platform::SetEnvironmentValue(name_.c_str(), old_);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string SystemPath(std::string slashed) {
  for (char& c : slashed) {
    if (c == '/') c = static_cast<char>(std::filesystem::path::preferred_separator);
  }
  return slashed;
}

const std::optional<std::string>& WhySymbolicLinksCannotBeMade() {
  // The probe runs once per process, on the first call; later calls return the same stored answer.
  static const std::optional<std::string> why = []() -> std::optional<std::string> {
    TempDir dir;
    std::error_code error;
    std::filesystem::create_symlink(dir / "target", dir / "link", error);
    if (!error) return std::nullopt;
    return "symbolic links cannot be made here: " + error.message();
  }();
  return why;
}

}  // namespace corvel::testing
