/*
 * Turns nlohmann JSON trees into text and lays out existing JSON text afresh. Encode and
 * EncodeWithin each run one Writer, which walks the tree depth first and appends to a single
 * string, leaving strings to AppendString and doubles to AppendFloat. Numbers kept as text travel
 * through the same tree as binary values tagged with kExactNumberSubtype, which ExactNumber makes
 * and NumberText recognises. Reindent builds no tree: it has the parser check the text, then
 * copies it token by token.
 */
#include "hostlib/common/json_encoder.hpp"

#include "hostlib/common/float_text.hpp"
#include "hostlib/common/utf8.hpp"

#include <charconv>
#include <cstdint>
#include <vector>
#include <cmath>

namespace vantle::json {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendUnicodeEscape(std::string& out, unsigned code) {
  out += "\\u";
  out += kHex[(code >> 12) & 15];
  out += kHex[(code >> 8) & 15];
  out += kHex[(code >> 4) & 15];
  out += kHex[code & 15];
}

void AppendString(std::string& out, std::string_view text, bool escapeHTML) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20 || (escapeHTML && (c == '<' || c == '>' || c == '&'))) {
            AppendUnicodeEscape(out, c);
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    const std::size_t n = utf8::RuneLength(text, i);
    if (n == 0) {
      out += "\\ufffd";  // invalid UTF-8 becomes the replacement character
      // Moving on by a single byte gives each undecodable byte its own replacement and lets
      // decoding resume at the next one.
      ++i;
      continue;
    }
    // U+2028 and U+2029 end lines in JavaScript: always escaped.
    if (n == 3 && c == 0xE2 && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      AppendUnicodeEscape(out, static_cast<unsigned char>(text[i + 2]) == 0xA8 ? 0x2028 : 0x2029);
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  out += '"';
}

void AppendFloat(std::string& out, double value) {
  if (!std::isfinite(value)) {
    // JSON has no literal for NaN or the infinities.
    out += "null";
    return;
  }
  const double magnitude = std::fabs(value);
  // Zero is below 1e-6 too, so it is excluded here to keep the fixed form.
  if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) {
    // e-07 becomes e-7, as the shortest exponent form is written.
    std::string text = fmt::ShortestScientific(value);
    const std::size_t e = text.find('e');
    if (e != std::string::npos && e + 2 < text.size() && text[e + 2] == '0') text.erase(e + 2, 1);
    out += text;
  } else {
    out += fmt::ShortestFixed(value);
  }
}

// The binary subtype that marks a number kept as its text.
constexpr std::uint64_t kExactNumberSubtype = 0x4e;  // 'N'

// The view points into the value's own bytes, so it is good only while that value lives unchanged.
// Binary values with no subtype or another one yield nothing, and Value then writes them as null.
template <class J>
std::optional<std::string_view> NumberText(const J& value) {
  if (!value.is_binary()) return std::nullopt;
  const auto& bytes = value.get_binary();
  if (!bytes.has_subtype() || bytes.subtype() != kExactNumberSubtype) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

struct Writer {
  const EncodeOptions& options;
  std::string out;
  std::size_t maxBytes = std::string::npos;  // stops writing once the text is past it

  // The text only grows, so once this is true it stays true and every enclosing level of Value
  // stops as well. With maxBytes at npos it is never true.
  bool Over() const { return out.size() > maxBytes; }

  void NewLine(int depth) {
    if (options.indent <= 0) return;
    out += '\n';
    out += options.prefix;
    out.append(static_cast<std::size_t>(depth * options.indent), ' ');
  }

  // Recurses once per level of nesting; `depth` is the level of the bracket being written, so
  // children are indented at depth + 1 and the closing bracket at depth. The template serves both
  // the ordered and the sorted tree type.
  template <class J>
  void Value(const J& v, int depth) {
    switch (v.type()) {
      case nlohmann::detail::value_t::null: out += "null"; break;
      case nlohmann::detail::value_t::boolean: out += v.template get<bool>() ? "true" : "false"; break;
      case nlohmann::detail::value_t::number_integer: out += std::to_string(v.template get<std::int64_t>()); break;
      case nlohmann::detail::value_t::number_unsigned: out += std::to_string(v.template get<std::uint64_t>()); break;
      case nlohmann::detail::value_t::number_float: AppendFloat(out, v.template get<double>()); break;
      case nlohmann::detail::value_t::string:
        AppendString(out, v.template get_ref<const std::string&>(), options.escapeHTML);
        break;
      case nlohmann::detail::value_t::array: {
        if (v.empty()) {
          out += "[]";
          break;
        }
        out += '[';
        bool first = true;
        for (const auto& element : v) {
          // Returning here leaves the array unclosed, which is harmless because only EncodeWithin
          // sets a bound and it discards text past it. The check runs between elements, so one
          // long string can still overshoot before it is noticed.
          if (Over()) return;
          if (!first) out += ',';
          first = false;
          NewLine(depth + 1);
          Value(element, depth + 1);
        }
        NewLine(depth);
        out += ']';
        break;
      }
      case nlohmann::detail::value_t::object: {
        if (v.empty()) {
          out += "{}";
          break;
        }
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
          if (Over()) return;
          if (!first) out += ',';
          first = false;
          NewLine(depth + 1);
          AppendString(out, it.key(), options.escapeHTML);
          out += options.indent > 0 ? ": " : ":";
          Value(it.value(), depth + 1);
        }
        NewLine(depth);
        out += '}';
        break;
      }
      case nlohmann::detail::value_t::binary:
        if (const auto text = NumberText(v)) {
          out += *text;
          break;
        }
        out += "null";
        break;
      case nlohmann::detail::value_t::discarded: out += "null"; break;
    }
  }
};

}  // namespace

std::string Encode(const Ordered& value, const EncodeOptions& options) {
  Writer writer{options, {}, std::string::npos};
  writer.Value(value, 0);
  return std::move(writer.out);
}

std::string Encode(const nlohmann::json& value, const EncodeOptions& options) {
  Writer writer{options, {}, std::string::npos};
  writer.Value(value, 0);
  return std::move(writer.out);
}

std::optional<std::string> EncodeWithin(const Ordered& value, const EncodeOptions& options, std::size_t maxBytes) {
  Writer writer{options, {}, maxBytes};
  writer.Value(value, 0);
  // Text of exactly maxBytes is accepted; one byte more gives nothing.
  if (writer.Over()) return std::nullopt;
  return std::move(writer.out);
}

// The text is not checked here and is later written without quotes or escaping, so the caller must
// pass a valid JSON number.
Ordered ExactNumber(std::string_view text) {
  return Ordered::binary(std::vector<std::uint8_t>(text.begin(), text.end()), kExactNumberSubtype);
}

std::optional<std::string_view> ExactNumberText(const Ordered& value) { return NumberText(value); }

std::string QuoteString(std::string_view text, bool escapeHTML) {
  std::string out;
  AppendString(out, text, escapeHTML);
  return out;
}

bool Reindent(std::string_view text, int indent, std::string& out) {
  // A raw NUL byte is never valid JSON, but the parser may take it for the end of input.
  if (text.find('\0') != std::string_view::npos) return false;
  // Accepting only valid JSON lets the loop below trust that brackets balance and strings are
  // closed. `out` is untouched on failure; on success it is cleared before the copy, so `text`
  // must not be a view of it.
  if (!nlohmann::json::accept(text.begin(), text.end())) return false;
  out.clear();
  int depth = 0;
  bool needIndent = false;  // an opening bracket was written; its content goes on the next line
  auto newLine = [&](int d) {
    out += '\n';
    out.append(static_cast<std::size_t>(d * indent), ' ');
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    // The line break after an opening bracket waits for the next token, since only that shows
    // whether the container is empty. With an indent of 2, {"a":[]} becomes a brace, a line with
    // two spaces and "a": [], then the closing brace on its own line.
    if (needIndent && c != ']' && c != '}') {
      needIndent = false;
      ++depth;
      newLine(depth);
    }
    switch (c) {
      case '"': {
        // Strings are copied whole, so brackets, commas and spaces inside them never reach the
        // switch. A backslash is skipped together with the byte after it, so an escaped quote does
        // not end the string.
        std::size_t j = i + 1;
        while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
        out.append(text.substr(i, j - i + 1));
        i = j;
        break;
      }
      case '{':
      case '[':
        out += c;
        needIndent = true;
        break;
      case ',':
        out += c;
        newLine(depth);
        break;
      case ':':
        out += ": ";
        break;
      case '}':
      case ']':
        if (needIndent) {
          needIndent = false;  // an empty object or array stays on one line
        } else {
          --depth;
          newLine(depth);
        }
        out += c;
        break;
      default:
        out += c;
    }
  }
  return true;
}

}  // namespace vantle::json
