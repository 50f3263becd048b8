/*
 * Finds the first and the last character outside the given set and returns the view between them,
 * empty when no such character exists.
 */
#include "hostlib/common/ascii_space.hpp"

namespace vantle {

std::string_view TrimAnyOf(std::string_view text, std::string_view characters) {
  const std::size_t first = text.find_first_not_of(characters);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

}  // namespace vantle
