// UTF-8 sequences, read strictly: no overlong forms, no surrogates, nothing
// above U+10FFFF. Whoever quotes, escapes or measures text needs the same rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantle::utf8 {

// Decodes the sequence starting at `text[at]` into `rune`; returns its length in
// bytes (1 for ASCII), or 0 when the bytes there are not a well-formed sequence.
std::size_t DecodeRune(std::string_view text, std::size_t at, std::uint32_t& rune);

// The length of the well-formed sequence starting at `text[at]`, or 0.
inline std::size_t RuneLength(std::string_view text, std::size_t at) {
  std::uint32_t rune = 0;
  return DecodeRune(text, at, rune);
}

// Appends the UTF-8 form of `rune`, which must be at most U+10FFFF.
void AppendRune(std::string& out, std::uint32_t rune);

}  // namespace vantle::utf8
