/*
 * Looks the word up in two fixed lists, exact in case and length, so that "tRUE", " 1" or an empty
 * word yields no value rather than false.
 */
#include "hostlib/common/bool_word.hpp"

#include <algorithm>
#include <array>

namespace vantle {

std::optional<bool> ParseBool(std::string_view word) {
  static constexpr std::array<std::string_view, 6> kTrue = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<std::string_view, 6> kFalse = {"0", "f", "F", "FALSE", "false", "False"};
  if (std::ranges::find(kTrue, word) != kTrue.end()) return true;
  if (std::ranges::find(kFalse, word) != kFalse.end()) return false;
  return std::nullopt;
}

}  // namespace vantle
