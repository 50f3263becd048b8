/*
 * Makes one uniquely named directory on the first ScratchDirectory call and returns that same path
 * from then on. Its exit handler is registered only after the directory exists, so a process that
 * never asks for one has nothing to remove. ClearScratchDirectory empties it and passes over
 * entries that cannot be removed.
 */
#include "support/scratch_directory.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace corvel::fuzz {
namespace {

std::string MakeDirectory() {
  std::error_code error;
  const bool memoryBacked = std::filesystem::is_directory("/dev/shm", error);
  const char* tmp = std::getenv("TMPDIR");
  std::string base = memoryBacked ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
  std::string pattern = base + "/corvel-fuzz-XXXXXX";
  // mkdtemp writes the final name over the X's in place, so it needs a writable buffer with its
  // own terminating NUL.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    std::perror("corvel fuzz: cannot make a scratch directory");
    std::abort();
  }
  return name.data();
}

void RemoveScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchDirectory(), ignored);
}

}  // namespace

const std::string& ScratchDirectory() {
  // Never destroyed, so that the exit handler can still read it.
  static const std::string* const directory = [] {
    const auto* made = new std::string(MakeDirectory());
    std::atexit(RemoveScratchDirectory);
    return made;
  }();
  return *directory;
}

void ClearScratchDirectory() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchDirectory(), error)) {
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

}  // namespace corvel::fuzz
