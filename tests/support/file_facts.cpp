#include "support/file_facts.hpp"

#include <sys/stat.h>

#include <iterator>

namespace corvel::testing {

std::optional<mode_t> ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_mode & 07777;
}

std::size_t EntriesIn(const std::filesystem::path& directory) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(directory), std::filesystem::directory_iterator()));
}

}  // namespace corvel::testing
