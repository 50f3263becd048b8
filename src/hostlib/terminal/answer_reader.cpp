/*
 * Reads answers to prompts one byte at a time, so nothing after the line feed is taken from the
 * stream. ReadLine trims white space and rejects a line cut off by the end of input, whereas
 * ReadPassword keeps inner and outer spaces and accepts such a line if it holds any bytes.
 * TerminalDescriptor gives the descriptor that ReadPassword needs.
 */
#include "hostlib/terminal/answer_reader.hpp"

#include <array>
#include <iostream>

#include "hostlib/platform/console.hpp"

namespace vantle::terminal {
namespace {

// The UTF-8 forms of the white-space characters beyond ASCII.
constexpr std::array<std::string_view, 19> kUnicodeSpaces = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Length of the white-space character that `text` starts with (front) or ends
// with (back), or 0.
std::size_t SpaceLength(std::string_view text, bool front) {
  if (text.empty()) return 0;
  if (IsAsciiSpace(front ? text.front() : text.back())) return 1;
  const auto matches = [&](std::string_view space) {
    return front ? text.starts_with(space) : text.ends_with(space);
  };
  for (std::string_view space : kUnicodeSpaces) {
    // The length is in bytes, since the callers cut bytes: 2 for U+00A0, 3 for U+3000.
    if (matches(space)) return space.size();
  }
  return 0;
}

Error ReadError(const std::istream& in) { return Error(in.bad() ? "read error" : "EOF"); }

}  // namespace

std::string TrimSpace(std::string_view text) {
  while (std::size_t n = SpaceLength(text, true)) text.remove_prefix(n);
  while (std::size_t n = SpaceLength(text, false)) text.remove_suffix(n);
  return std::string(text);
}

Result<std::string> ReadLine(std::istream& in) {
  std::string line;
  char c = 0;
  while (in.get(c)) {
    // Trimming also removes the carriage return of a CR LF line ending.
    if (c == '\n') return TrimSpace(line);
    line += c;
  }
  return std::unexpected(ReadError(in));
}

int TerminalDescriptor(const std::istream& in) {
  // Streams are compared by address, so another stream over the same input still gives -1.
  if (&in != &std::cin) return -1;
  return platform::IsTerminal(0) ? 0 : -1;
}

Result<std::string> ReadPassword(std::istream& in, int fd) {
  auto quiet = platform::QuietInput::Start(fd);
  if (!quiet) return std::unexpected(quiet.error());

  std::string password;
  char c = 0;
  bool ended = false;
  while (in.get(c)) {
    if (c == '\n') {
      ended = true;
      break;
    }
    password += c;
  }
  // A bare line feed is a valid empty password; only input that ends before any byte is a failure.
  const bool failed = !ended && password.empty();
  const Error error = failed ? ReadError(in) : Error();
  quiet->reset();  // the terminal's own mode is back

  if (failed) return std::unexpected(error);
  // Just one carriage return is dropped, as part of the line ending; other white space may belong
  // to the password.
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return password;
}

}  // namespace vantle::terminal
