/*
 * Copies a text rune by rune, replacing control characters and malformed bytes with visible
 * escapes. Both public functions share one worker, whose flag decides whether tab and line feed
 * pass through.
 */
#include "hostlib/common/display_text.hpp"

#include <cstdint>

#include "hostlib/common/utf8.hpp"

namespace vantle {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHexEscape(std::string& out, std::string_view prefix, unsigned value) {
  out += prefix;
  out += kHexDigits[(value >> 4) & 0xf];
  out += kHexDigits[value & 0xf];
}

std::string Escape(std::string_view text, bool keepLines) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    std::uint32_t rune = 0;
    const std::size_t length = utf8::DecodeRune(text, at, rune);
    if (length == 0) {
      // Length 0 means that no well-formed rune starts here: this one byte is escaped and decoding
      // resumes at the next, so the loop always advances.
      AppendHexEscape(out, "\\x", static_cast<unsigned char>(text[at]));
      ++at;
      continue;
    }
    if (rune == '\r') {
      out += "\\r";
    } else if (!keepLines && rune == '\n') {
      out += "\\n";
    } else if (!keepLines && rune == '\t') {
      out += "\\t";
    } else if ((rune < 0x20 && rune != '\t' && rune != '\n') || rune == 0x7f) {
      AppendHexEscape(out, "\\x", rune);
    } else if (rune >= 0x80 && rune <= 0x9f) {
      AppendHexEscape(out, "\\u00", rune);
    } else {
      // A backslash is copied as it is, so the result is for reading and cannot be turned back
      // into the original without ambiguity.
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

}  // namespace

std::string EscapeControls(std::string_view text) { return Escape(text, true); }

std::string EscapeQuoted(std::string_view text) { return Escape(text, false); }

}  // namespace vantle
