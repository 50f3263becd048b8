/*
 * Checks the bytes of a request's method and header fields, and turns the raw header lines of a
 * response into name and value pairs. The checks keep no state. AddResponseHeaderLine keeps its
 * state in the caller's list, whose last entry is the field a continuation line extends, so lines
 * must be handed over in the order they arrived.
 */
#include "hostlib/http/header_syntax.hpp"

#include <algorithm>
#include <string>

namespace vantle::http {
namespace {

std::string_view TrimFieldSpace(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // The back also loses the line's CR LF, so a continuation line of blanks trims to nothing.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

bool IsTokenByte(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-':
    case '.': case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

bool IsToken(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return IsTokenByte(static_cast<unsigned char>(c)); });
}

bool IsValidHeaderValue(std::string_view value) {
  return std::ranges::none_of(value, [](char ch) {
    // Where char is signed, bytes from 0x80 up would otherwise be negative and count as control
    // characters.
    const auto c = static_cast<unsigned char>(ch);
    return (c < 0x20 && c != '\t') || c == 0x7f;
  });
}

void AddResponseHeaderLine(Headers& fields, std::string_view line) {
  if (line.starts_with("HTTP/")) {
    fields.clear();
  } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    if (!fields.empty() && !TrimFieldSpace(line).empty()) {
      fields.back().second += " ";
      fields.back().second += TrimFieldSpace(line);
    }
  } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    fields.emplace_back(std::string(TrimFieldSpace(line.substr(0, colon))),
                        std::string(TrimFieldSpace(line.substr(colon + 1))));
  }
}

}  // namespace vantle::http
