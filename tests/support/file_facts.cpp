/*
 * Asks std::filesystem about files already on disk; ModeOf reports a failure as nullopt, while
 * EntriesIn throws when the directory cannot be opened.
 */
#include "support/file_facts.hpp"

#include <iterator>
#include <system_error>

namespace corvel::testing {

std::optional<unsigned> ModeOf(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return std::nullopt;
  // The library's permission values are the POSIX bits.
  return static_cast<unsigned>(status.permissions()) & 07777u;
}

// A subfolder counts as one entry; its own contents are not visited.
std::size_t EntriesIn(const std::filesystem::path& directory) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(directory), std::filesystem::directory_iterator()));
}

}  // namespace corvel::testing
