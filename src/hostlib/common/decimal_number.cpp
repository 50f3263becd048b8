/*
 * Walks the text once with a single index, which must stand exactly at the end for the answer to
 * be true; any leftover character makes it false.
 */
#include "hostlib/common/decimal_number.hpp"

#include <cstddef>

namespace vantle {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// (\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?
bool IsDecimalNumber(std::string_view text) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  // Digits on both sides of the point count together, so "1." and ".5" pass while "." and "e5"
  // fail here.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
    // An 'e' must be followed by digits: "1e+" is refused.
    if (exponentDigits == 0) return false;
  }
  return i == text.size();
}

}  // namespace vantle
