// Decoding %XX escapes, the one decoder of URL paths, queries, form bodies and
// reference fragments. Header only, so that the stand-in service, which links no
// part of the host library, decodes as corvel does.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace vantle::http {

// What a "+" stands for: itself in a path or fragment, a space in a query or a
// form body.
enum class PlusSign { Literal, Space };

// The value of a hexadecimal digit, or -1.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether `text` holds a whole escape at `at`: "%" and two hexadecimal digits.
inline bool EscapeAt(std::string_view text, std::size_t at) {
  return at + 2 < text.size() && text[at] == '%' && HexDigitValue(text[at + 1]) >= 0 &&
         HexDigitValue(text[at + 2]) >= 0;
}

namespace detail {

// The decoded text, or where the first "%" that starts no escape stands; with
// `keepMalformed` such a "%" is kept as typed instead.
inline std::expected<std::string, std::size_t> PercentDecode(std::string_view text, PlusSign plus,
                                                             bool keepMalformed) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && EscapeAt(text, i)) {
      out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
      i += 2;
    } else if (c == '%' && !keepMalformed) {
      return std::unexpected(i);
    } else {
      out += c == '+' && plus == PlusSign::Space ? ' ' : c;
    }
  }
  return out;
}

}  // namespace detail

// `text` with its escapes decoded, or the offset of the first "%" that starts
// no escape, for the caller's message. "%00" decodes to a NUL byte.
inline std::expected<std::string, std::size_t> PercentDecode(std::string_view text,
                                                             PlusSign plus = PlusSign::Literal) {
  return detail::PercentDecode(text, plus, false);
}

// The same for a text that is taken whatever it holds: a "%" that starts no
// escape stays as it is.
inline std::string PercentDecodeKeepingMalformed(std::string_view text, PlusSign plus) {
  return *detail::PercentDecode(text, plus, true);
}

}  // namespace vantle::http
