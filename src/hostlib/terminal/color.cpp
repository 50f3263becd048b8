/*
 * Wraps text in SGR colour sequences and strips such sequences again. InitColorSupport settles a
 * single switch from the terminal test and VANTLE_COLOR, and every colouring helper goes through
 * Colorize or ColorizeBold, which read that switch and return the text unchanged while it is off.
 * Decolorize ignores the switch, so text coloured elsewhere is stripped as well.
 */
#include "hostlib/terminal/color.hpp"

#include <string_view>

#include "hostlib/platform/console.hpp"
#include "hostlib/platform/environment.hpp"

namespace vantle::terminal {
namespace {

// Written once by InitColorSupport during start-up, read-only afterwards.
bool terminalSupportsColors = false;
// False until InitColorSupport or SetColorsForTesting runs, so text coloured before that comes out
// plain.
bool colorsOn = false;

std::string Sgr(std::string_view message, Color color, bool bold) {
  std::string out;
  // With a two-digit colour the framing takes 11 bytes, 7 before the text and 4 for the reset, so
  // 16 spare bytes avoid a reallocation.
  out.reserve(message.size() + 16);
  out += "\x1b[";
  out += bold ? '1' : '0';
  out += ';';
  out += std::to_string(color);
  out += 'm';
  out += message;
  out += "\x1b[0m";
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of a match of ESC [ (d{1,2}(;d{1,2})?)? [m|K] at `i`, or 0.
std::size_t MatchSequence(std::string_view s, std::size_t i) {
  if (s[i] != '\x1b' || i + 1 >= s.size() || s[i + 1] != '[') return 0;
  auto isEnd = [](char c) { return c == 'm' || c == '|' || c == 'K'; };
  std::size_t j = i + 2;
  auto digits = [&](std::size_t at) {
    std::size_t n = 0;
    while (at + n < s.size() && n < 2 && IsDigit(s[at + n])) ++n;
    return n;
  };
  // Try the longest parameter forms first, backing off as the regular expression would.
  std::size_t d1 = digits(j);
  // For ESC [1;31m, a is 1 and b is 2, the end byte sits at index 6 and the result is 7. Both
  // counts stop at 1, so the unsigned counters never wrap.
  for (std::size_t a = d1; a >= 1; --a) {
    std::size_t k = j + a;
    if (k < s.size() && s[k] == ';') {
      std::size_t d2 = digits(k + 1);
      for (std::size_t b = d2; b >= 1; --b) {
        if (k + 1 + b < s.size() && isEnd(s[k + 1 + b])) return k + 2 + b - i;
      }
    }
    if (k < s.size() && isEnd(s[k])) return k + 1 - i;
  }
  if (j < s.size() && isEnd(s[j])) return j + 1 - i;
  return 0;
}

}  // namespace

bool TerminalSupportsColors() { return terminalSupportsColors; }

bool ColorsEnabled() {
  const std::string value = platform::EnvironmentValue("VANTLE_COLOR");
  if (value == "false") return false;
  if (value == "true") return true;
  return terminalSupportsColors;
}

void InitColorSupport() {
  // Must be stored before ColorsEnabled runs, which falls back to it when the variable is neither
  // "true" nor "false".
  terminalSupportsColors = platform::IsTerminal(1);
  colorsOn = ColorsEnabled();
  if (colorsOn && terminalSupportsColors) platform::PrepareColourOutput();
}

void SetColorsForTesting(bool enabled) { colorsOn = enabled; }

std::string Colorize(std::string_view message, Color color) {
  return colorsOn ? Sgr(message, color, false) : std::string(message);
}

std::string ColorizeBold(std::string_view message, Color color) {
  return colorsOn ? Sgr(message, color, true) : std::string(message);
}

std::string HeaderColor(std::string_view message) { return ColorizeBold(message, Grey); }
std::string CommandColor(std::string_view message) { return ColorizeBold(message, Yellow); }
std::string FailureColor(std::string_view message) { return ColorizeBold(message, Red); }
std::string SuccessColor(std::string_view message) { return ColorizeBold(message, Green); }
std::string PromptColor(std::string_view message) { return ColorizeBold(message, Cyan); }
std::string TableContentHeaderColor(std::string_view message) { return ColorizeBold(message, Cyan); }
std::string WarningColor(std::string_view message) { return ColorizeBold(message, Magenta); }

std::string Decolorize(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  for (std::size_t i = 0; i < message.size();) {
    // A match is at least three bytes long, so the loop always advances; an ESC that starts no
    // match is copied like any other byte.
    if (std::size_t n = MatchSequence(message, i)) {
      i += n;
    } else {
      out += message[i++];
    }
  }
  return out;
}

}  // namespace vantle::terminal
