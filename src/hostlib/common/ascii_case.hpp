// Comparing names without regard to ASCII case: HTTP header names, record keys
// matched the lenient way, the words of number texts ("Inf", "NaN").
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vantle {

inline bool EqualFold(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace vantle
