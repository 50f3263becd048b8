// ASCII case, whatever the process locale: comparing names without regard to
// case (HTTP header names, record keys matched the lenient way, the words of
// number texts such as "Inf") and folding protocol words, locale tags and the
// like to one case.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace vantle {

inline char ToLowerASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char ToUpperASCII(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string ToLowerASCII(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToLowerASCII(c);
  return out;
}

inline std::string ToUpperASCII(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToUpperASCII(c);
  return out;
}

inline bool EqualFold(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ToLowerASCII(x) == ToLowerASCII(y); });
}

}  // namespace vantle
