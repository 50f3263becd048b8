// {{.NAME}} expansion: the small part of Go's text/template that catalogue texts
// use (field actions, trim markers, comments), with its error texts for the rest.
#include <string>
#include <string_view>

#include "hostlib/common/ascii_space.hpp"
#include "hostlib/common/error.hpp"
#include "hostlib/i18n/translate.hpp"

namespace vantle::i18n {

namespace {

constexpr std::string_view kOpen = "{{";
constexpr std::string_view kClose = "}}";
// White space as the template lexer knows it: no vertical tab or form feed.
constexpr std::string_view kSpaces = " \t\r\n";
// Stands in for a field whose name is not among the values, so a missing value shows in the
// message instead of failing it.
constexpr std::string_view kNoValue = "<no value>";

bool IsSpace(char c) { return kSpaces.find(c) != std::string_view::npos; }

bool IsIdentifierChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Bytes of multi-byte UTF-8 characters count as letters without being decoded, so names outside
  // ASCII work.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || byte >= 0x80;
}

bool IsIdentifier(std::string_view word) {
  if (word.empty() || (word.front() >= '0' && word.front() <= '9')) return false;
  for (char c : word) {
    if (!IsIdentifierChar(c)) return false;
  }
  return true;
}

// Lines count from 1, by the line feeds before the position.
std::size_t LineOf(std::string_view text, std::size_t position) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < position && i < text.size(); ++i) {
    if (text[i] == '\n') ++line;
  }
  return line;
}

// Callers pass the position of the action's "{{", so an action spread over several lines is
// reported at the line where it opens. The template has no name, hence the two colons together:
// "template: :2: unclosed action".
std::unexpected<Error> TemplateError(std::string_view text, std::size_t position, std::string_view message) {
  return Fail("template: :" + std::to_string(LineOf(text, position)) + ": " + std::string(message));
}

// What {{.}} prints for the whole set of values, as Go prints a map.
std::string MapForm(const Values& values) {
  // Two values a=1 and b=2 print as "map[a:1 b:2]", and no values as "map[]".
  std::string out = "map[";
  bool first = true;
  for (const auto& [name, value] : values) {
    if (!first) out += ' ';
    out += name + ":" + value;
    first = false;
  }
  return out + "]";
}

// Evaluates the inside of one action, already stripped of delimiters and blanks.
Result<std::string> Evaluate(std::string_view action, const Values& values, std::string_view text,
                             std::size_t position) {
  if (action.empty()) return TemplateError(text, position, "missing value for command");
  if (action == ".") return MapForm(values);
  // One plain field name only: for ".A.B" the rest "A.B" holds a dot, so it falls through to the
  // "unexpected" error below.
  if (action.front() == '.' && IsIdentifier(action.substr(1))) {
    const auto found = values.find(action.substr(1));
    return found == values.end() ? std::string(kNoValue) : found->second;
  }
  // No functions are defined, so a bare word such as {{NAME}}, written without its dot, is
  // reported as an unknown one.
  if (IsIdentifier(action)) {
    return TemplateError(text, position, "function \"" + std::string(action) + "\" not defined");
  }
  return TemplateError(text, position, "unexpected \"" + std::string(action) + "\" in command");
}

std::size_t SkipSpaces(std::string_view text, std::size_t position) {
  while (position < text.size() && IsSpace(text[position])) ++position;
  return position;
}

// Stops at `keep`, so text written before that length is left alone.
void TrimTrailingSpaces(std::string& out, std::size_t keep) {
  while (out.size() > keep && IsSpace(out.back())) out.pop_back();
}

// Copies literal text and evaluated actions to the output in turn, with `position` at the first
// unread character. With X=1, "a {{- .X -}} b" goes as follows: "a " is copied and trimmed to "a",
// the action yields "1", the blank after "}}" is skipped and "b" is copied, giving "a1b". Inserted
// values are not scanned again, so a "{{" inside one stays as it is.
Result<std::string> Execute(std::string_view text, const Values& values) {
  std::string out;
  std::size_t position = 0;
  while (true) {
    const std::size_t open = text.find(kOpen, position);
    if (open == std::string_view::npos) {
      out.append(text.substr(position));
      return out;
    }
    // Marks where this literal piece begins, so that a trim marker removes only template blanks
    // and not those ending an inserted value.
    const std::size_t segmentStart = out.size();
    out.append(text.substr(position, open - position));

    // "{{- " trims the white space before the action.
    std::size_t inner = open + kOpen.size();
    // The dash counts as a marker only with white space behind it; otherwise it stays part of the
    // action, as in "{{-3}}".
    if (inner + 1 < text.size() && text[inner] == '-' && IsSpace(text[inner + 1])) {
      TrimTrailingSpaces(out, segmentStart);
      inner += 2;
    }

    bool trimAfter = false;
    std::size_t next = 0;
    if (text.substr(inner, 2) == "/*") {
      const std::size_t commentEnd = text.find("*/", inner + 2);
      if (commentEnd == std::string_view::npos) return TemplateError(text, open, "unclosed comment");
      std::size_t after = commentEnd + 2;
      if (after + 1 < text.size() && IsSpace(text[after]) && text[after + 1] == '-') {
        trimAfter = true;
        after += 2;
      }
      if (text.substr(after, kClose.size()) != kClose) {
        return TemplateError(text, open, "comment ends before closing delimiter");
      }
      next = after + kClose.size();
    } else {
      // The first "}}" ends the action, whatever surrounds it.
      const std::size_t close = text.find(kClose, inner);
      if (close == std::string_view::npos) return TemplateError(text, open, "unclosed action");
      std::string_view action = text.substr(inner, close - inner);
      // " -}}" trims the white space after the action.
      if (action.size() >= 2 && action.back() == '-' && IsSpace(action[action.size() - 2])) {
        trimAfter = true;
        // Drops only the dash; the blank before it goes with the trimming below.
        action.remove_suffix(1);
      }
      auto value = Evaluate(TrimAnyOf(action, kSpaces), values, text, open);
      if (!value) return std::unexpected(value.error());
      out += *value;
      next = close + kClose.size();
    }
    position = trimAfter ? SkipSpaces(text, next) : next;
  }
}

}  // namespace

// Texts without "{{" are returned unchanged, even with a stray "}}". When expansion fails, the
// part already expanded is discarded.
std::string Expand(std::string_view text, const Values& values) {
  if (text.find(kOpen) == std::string_view::npos) return std::string(text);
  auto expanded = Execute(text, values);
  // A broken template shows its error in place of the message.
  return expanded ? std::move(*expanded) : expanded.error().message;
}

}  // namespace vantle::i18n
