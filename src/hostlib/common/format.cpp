/*
 * Builds text from a format string and typed arguments in the manner of Go's fmt, reporting
 * mistakes as "%!" markers within the output instead of as errors. Sprintf collects the flags,
 * width and precision of a directive in a Spec and hands it with an argument to FormatOne, which
 * chooses the rendering by the type the argument holds and pads the result. DefaultForm runs the
 * same path with a bare 'v' and serves Sprint, Sprintln and the markers. No state outlives a call.
 */
#include "hostlib/common/format.hpp"

#include "hostlib/common/ascii_case.hpp"
#include "hostlib/common/float_text.hpp"
#include "hostlib/common/utf8.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vantle::fmt {
namespace {

// The parsed parts of one directive. A width or precision of -1 means that none was given, which
// differs from 0: the integer zero prints as "0" under "%d" but as nothing under "%.0d".
struct Spec {
  bool minus = false;
  bool plus = false;
  bool sharp = false;
  bool space = false;
  bool zero = false;
  int width = -1;
  int precision = -1;
  char verb = 0;
};

std::size_t RuneCount(std::string_view s) {
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 sequence and are not counted, so "é" counts as one
  // although it takes two bytes.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Pads `text` to the width of `spec`; numbers may pad with zeros after their sign.
std::string Pad(std::string text, const Spec& spec, bool numeric) {
  if (spec.width < 0) return text;
  const std::size_t runes = RuneCount(text);
  if (runes >= static_cast<std::size_t>(spec.width)) return text;
  const std::size_t fill = static_cast<std::size_t>(spec.width) - runes;
  if (spec.minus) return text + std::string(fill, ' ');
  if (spec.zero && numeric) {
    // Zeros go between the sign and the digits: "-42" at width 6 becomes "-00042".
    const std::size_t signLength = (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) ? 1 : 0;
    return text.substr(0, signLength) + std::string(fill, '0') + text.substr(signLength);
  }
  return std::string(fill, ' ') + text;
}

std::string IntegerText(std::uint64_t magnitude, bool negative, const Spec& spec, int base, bool upper) {
  // Even 64 binary digits fit, so to_chars cannot run out of room and its error code needs no
  // check.
  char buffer[72];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
  std::string digits(buffer, result.ptr);
  if (upper) {
    digits = ToUpperASCII(digits);
  }
  // For integers the precision is a least number of digits: 7 with precision 3 gives "007", and
  // zero with precision 0 gives no digits at all.
  if (spec.precision >= 0) {
    if (spec.precision == 0 && magnitude == 0) digits.clear();
    if (digits.size() < static_cast<std::size_t>(spec.precision)) {
      digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
    }
  }
  std::string_view prefix;
  if (spec.sharp) {
    if (base == 16) prefix = upper ? "0X" : "0x";
    // A leading 0 already marks the number as octal, so a plain zero or a number filled up by the
    // precision gets no second one.
    if (base == 8 && (digits.empty() || digits[0] != '0')) prefix = "0";
    if (base == 2) prefix = "0b";
  }
  // The sign stands before the base prefix, and the plus flag wins over the space flag.
  std::string out = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
  out.append(prefix);
  out.append(digits);
  return out;
}

// Go's exponent form: at least two exponent digits, always signed.
std::string FixExponent(std::string text) {
  const std::size_t e = text.find_first_of("eE");
  if (e == std::string::npos) return text;
  // The mantissa keeps its 'e', so that only the exponent is rewritten: "1e5" would become
  // "1e+05", and "1e+100" stays as it is.
  std::string mantissa = text.substr(0, e + 1);
  std::string exponent = text.substr(e + 1);
  char sign = '+';
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    sign = exponent[0];
    exponent.erase(0, 1);
  }
  while (exponent.size() > 2 && exponent[0] == '0') exponent.erase(0, 1);
  while (exponent.size() < 2) exponent.insert(0, 1, '0');
  return mantissa + sign + exponent;
}

std::string FloatText(double value, const Spec& spec, char verb) {
  std::string body;
  if (std::isnan(value)) {
    body = "NaN";
  } else if (std::isinf(value)) {
    body = value < 0 ? "-Inf" : "+Inf";
    // Infinity gets its sign here and returns early; the sign handling at the end would put a
    // second one in front of "+Inf".
    if (value > 0 && !spec.plus) body = spec.space ? " Inf" : "+Inf";
    return body;
  } else {
    // Large enough for every digit a precision asks for (precisions are bounded).
    std::string storage(static_cast<std::size_t>(std::max(spec.precision, 0)) + 512, '\0');
    char* buffer = storage.data();
    const std::size_t bufferSize = storage.size();
    std::to_chars_result r{};
    const bool upper = verb == 'E' || verb == 'G';
    const char lower = ToLowerASCII(verb);
    if (lower == 'f') {
      r = std::to_chars(buffer, buffer + bufferSize, value, std::chars_format::fixed,
                        spec.precision < 0 ? 6 : spec.precision);
    } else if (lower == 'e') {
      r = std::to_chars(buffer, buffer + bufferSize, value, std::chars_format::scientific,
                        spec.precision < 0 ? 6 : spec.precision);
    } else if (spec.precision < 0) {
      // Shortest digits; exponent form when the exponent is below -4 or 6 and above.
      char sci[64];
      auto s = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
      std::string_view text(sci, s.ptr);
      const std::size_t e = text.find('e');
      const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
      // 123456 has exponent 5 and is printed plainly; 1234567 has exponent 6 and becomes
      // "1.234567e+06".
      if (exponent < -4 || exponent >= 6) {
        r = {s.ptr, std::errc()};
        std::copy(sci, s.ptr, buffer);
        // The end pointer must lie in buffer, not in sci, because body is taken from the start of
        // buffer up to it.
        r.ptr = buffer + (s.ptr - sci);
      } else {
        const std::string fixed = ShortestFixed(value);
        std::copy(fixed.begin(), fixed.end(), buffer);
        r.ptr = buffer + fixed.size();
      }
    } else {
      // In the general form the precision counts significant digits, of which there is at least
      // one, so 0 is taken as 1.
      r = std::to_chars(buffer, buffer + bufferSize, value, std::chars_format::general,
                        spec.precision == 0 ? 1 : spec.precision);
    }
    body.assign(buffer, r.ptr);
    body = FixExponent(body);
    if (upper) {
      body = ToUpperASCII(body);
    }
  }
  // A negative number has its sign already and NaN takes none; otherwise plus is tried first and
  // wins over space.
  if (!body.empty() && body[0] != '-' && body != "NaN") {
    if (spec.plus) body.insert(0, 1, '+');
    else if (spec.space) body.insert(0, 1, ' ');
  }
  return body;
}

// Writes two digits for each byte, high half first, whatever characters the bytes form: "é" gives
// "c3a9".
std::string HexOfBytes(std::string_view s, bool upper) {
  static constexpr char lowerDigits[] = "0123456789abcdef";
  static constexpr char upperDigits[] = "0123456789ABCDEF";
  const char* digits = upper ? upperDigits : lowerDigits;
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Builds the marker for a verb that does not suit the argument's type, in the form
// "%!verb(type=value)". The value comes from DefaultForm, which calls FormatOne with 'v'; each
// branch there accepts that verb, so the recursion ends after one step.
std::string BadVerb(char verb, const Arg& arg) {
  std::string out = "%!";
  out += verb;
  out += '(';
  if (std::holds_alternative<std::monostate>(arg.value())) {
    out += "<nil>";
  } else {
    out += arg.typeName();
    out += '=';
    out += DefaultForm(arg);
  }
  out += ')';
  return out;
}

// Formats one argument for one directive.
std::string FormatOne(const Spec& spec, const Arg& arg) {
  const char verb = spec.verb;
  // 'T' asks for the type's name and not the value, so it is answered before the held value is
  // examined and works for an empty argument too.
  if (verb == 'T') return Pad(arg.typeName(), spec, false);
  return std::visit(
      [&](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          if (verb == 'v') return Pad("<nil>", spec, false);
          return BadVerb(verb, arg);
        } else if constexpr (std::is_same_v<V, bool>) {
          if (verb == 'v' || verb == 't') return Pad(v ? "true" : "false", spec, false);
          return BadVerb(verb, arg);
        } else if constexpr (std::is_same_v<V, std::int64_t> || std::is_same_v<V, std::uint64_t>) {
          bool negative = false;
          std::uint64_t magnitude;
          if constexpr (std::is_same_v<V, std::int64_t>) {
            negative = v < 0;
            // Negation is done in unsigned arithmetic because -v would overflow for the smallest
            // std::int64_t: inverting 0x8000000000000000 and adding 1 gives the same bits, which
            // read as the magnitude 9223372036854775808.
            magnitude = negative ? (~static_cast<std::uint64_t>(v) + 1) : static_cast<std::uint64_t>(v);
          } else {
            magnitude = v;
          }
          switch (verb) {
            case 'v':
            case 'd': return Pad(IntegerText(magnitude, negative, spec, 10, false), spec, true);
            case 'x': return Pad(IntegerText(magnitude, negative, spec, 16, false), spec, true);
            case 'X': return Pad(IntegerText(magnitude, negative, spec, 16, true), spec, true);
            case 'o': return Pad(IntegerText(magnitude, negative, spec, 8, false), spec, true);
            case 'b': return Pad(IntegerText(magnitude, negative, spec, 2, false), spec, true);
            case 'c': {
              // A value that is no character (negative, a surrogate, beyond
              // U+10FFFF) prints as the replacement character.
              const bool character = !negative && magnitude <= 0x10FFFF && (magnitude < 0xD800 || magnitude > 0xDFFF);
              std::string out;
              utf8::AppendRune(out, character ? static_cast<std::uint32_t>(magnitude) : 0xFFFD);
              // Passed as non-numeric, so that the zero flag pads a character with spaces.
              return Pad(out, spec, false);
            }
            default: return BadVerb(verb, arg);
          }
        } else if constexpr (std::is_same_v<V, double>) {
          switch (verb) {
            case 'v': {
              Spec g = spec;
              g.verb = 'g';
              // FloatText goes by its verb argument, not by the one in the Spec; 'v' is neither
              // 'f' nor 'e' there and takes the same general branch as 'g'.
              return Pad(FloatText(v, g, 'v'), spec, true);
            }
            case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
              return Pad(FloatText(v, spec, verb == 'F' ? 'f' : verb), spec, true);
            default: return BadVerb(verb, arg);
          }
        } else {
          std::string_view s = v;
          switch (verb) {
            case 'v':
            case 's': {
              std::string text(s);
              // For text the precision is a greatest number of runes. The loop stops at the byte
              // that would start one too many, so a character is not split: "héllo" with precision
              // 2 keeps three bytes, "hé".
              if (spec.precision >= 0) {
                std::size_t runes = 0, i = 0;
                for (; i < text.size(); ++i) {
                  if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                    if (runes == static_cast<std::size_t>(spec.precision)) break;
                    ++runes;
                  }
                }
                text.resize(i);
              }
              return Pad(text, spec, false);
            }
            case 'q': return Pad(Quote(s), spec, false);
            case 'x': return Pad(HexOfBytes(s, false), spec, false);
            case 'X': return Pad(HexOfBytes(s, true), spec, false);
            default: return BadVerb(verb, arg);
          }
        }
      },
      arg.value());
}

}  // namespace

// Puts the text in double quotes and escapes what would be invisible or would end the quotation
// early, while other non-ASCII characters stay readable.
std::string Quote(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    const std::size_t n = utf8::DecodeRune(text, i, cp);
    // Length 0 signals a malformed byte, which is written as its own "\xNN" before the scan moves
    // on by one.
    if (n == 0) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
      ++i;
      continue;
    }
    switch (cp) {
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      default:
        if (cp < 0x20 || cp == 0x7F) {
          out += "\\x";
          out += hex[cp >> 4];
          out += hex[cp & 15];
        } else if ((cp >= 0x80 && cp < 0xA0) || cp == 0xAD || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF) {
          // C1 controls, the soft hyphen, the line and paragraph separators and the byte order
          // mark would not show as themselves; all lie below 0x10000, so four digits suffice.
          char buffer[16];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(cp));
          out += buffer;
        } else {
          utf8::AppendRune(out, cp);
        }
    }
    i += n;
  }
  out += '"';
  return out;
}

std::string DefaultForm(const Arg& arg) {
  // A fresh Spec has no flags, width or precision, so a value inside a marker is not padded or cut
  // by the directive that failed.
  Spec spec;
  spec.verb = 'v';
  return FormatOne(spec, arg);
}

std::string Sprintf(std::string_view format, std::span<const Arg> args) {
  std::string out;
  out.reserve(format.size() + 16);
  // Index of the next unused argument, moved on by '*' as well as by verbs: "%*d" with 5 and 42
  // takes 5 as the width and then prints 42 as "   42".
  std::size_t next = 0;
  const std::size_t n = format.size();
  for (std::size_t i = 0; i < n;) {
    const char c = format[i];
    if (c != '%') {
      const std::size_t stop = format.find('%', i);
      const std::size_t end = stop == std::string_view::npos ? n : stop;
      out.append(format.substr(i, end - i));
      i = end;
      continue;
    }
    ++i;
    if (i >= n) {
      out += "%!(NOVERB)";
      break;
    }
    Spec spec;
    // A '0' at this point is a flag and not part of the width: in "%05d" the loop takes the 0 and
    // leaves the 5 to readNumber.
    for (; i < n; ++i) {
      const char f = format[i];
      // '-' cancels '0' in whichever order they come, since zeros after a left-aligned number
      // would change how it reads.
      if (f == '-') { spec.minus = true; spec.zero = false; }
      else if (f == '+') spec.plus = true;
      else if (f == '#') spec.sharp = true;
      else if (f == ' ') spec.space = true;
      else if (f == '0') spec.zero = !spec.minus;
      else break;
    }
    // A width or precision taken from an argument must be a sane int: a huge one
    // would build a huge text, so it is refused with a marker as Go refuses it.
    auto readNumber = [&](int& target, bool isPrecision) {
      if (i < n && format[i] == '*') {
        ++i;
        const auto* v = next < args.size() ? std::get_if<std::int64_t>(&args[next].value()) : nullptr;
        // The argument is used up even when it is refused, so that the verbs after it still meet
        // the arguments meant for them.
        if (next < args.size()) ++next;
        const bool usable = v && *v <= 1000000 && *v >= (isPrecision ? 0 : -1000000);
        if (!usable) {
          out += isPrecision ? "%!(BADPREC)" : "%!(BADWIDTH)";
          target = -1;
          return;
        }
        target = static_cast<int>(*v);
        // A negative width acts as the '-' flag with the absolute value: -6 works like "%-6d". A
        // negative precision does not get this far, having been refused above.
        if (target < 0) {
          spec.minus = true;
          spec.zero = false;
          target = -target;
        }
        return;
      }
      // Stays -1 when no digit follows, which tells a number left out from a written 0.
      int value = -1;
      while (i < n && format[i] >= '0' && format[i] <= '9') {
        value = (value < 0 ? 0 : value) * 10 + (format[i] - '0');
        // Capped after each digit, so that the next multiplication by ten stays well within an int
        // however long the number is.
        if (value > 1000000) value = 1000000;
        ++i;
      }
      target = value;
    };
    readNumber(spec.width, false);
    if (i < n && format[i] == '.') {
      ++i;
      // Noted before readNumber steps past the star, because afterwards a refused argument and a
      // missing number both read as -1.
      const bool fromArgument = i < n && format[i] == '*';
      readNumber(spec.precision, true);
      // "%.d" means precision 0; a refused precision argument means none at all.
      if (spec.precision < 0 && !fromArgument) spec.precision = 0;
    }
    if (i >= n) {
      out += "%!(NOVERB)";
      break;
    }
    // The verb is one character; a multi-byte one is copied whole into the marker.
    std::uint32_t cp = 0;
    std::size_t verbLength = utf8::DecodeRune(format, i, cp);
    // A malformed byte is taken as a verb of one byte, so the scan moves on and FormatOne answers
    // with its marker.
    if (verbLength == 0) verbLength = 1;
    const std::string_view verbText = format.substr(i, verbLength);
    i += verbLength;
    // Checked before the arguments, because "%%" uses none and must work when none are left.
    if (verbText == "%") {
      out += '%';
      continue;
    }
    if (next >= args.size()) {
      out += "%!";
      out += verbText;
      out += "(MISSING)";
      continue;
    }
    // Spec holds the verb in a single char, so a longer one cannot go through FormatOne and gets
    // its marker here. The argument still counts as used.
    if (verbLength != 1) {
      out += "%!";
      out += verbText;
      out += '(';
      out += args[next].typeName();
      out += '=';
      out += DefaultForm(args[next]);
      out += ')';
      ++next;
      continue;
    }
    spec.verb = verbText[0];
    out += FormatOne(spec, args[next]);
    ++next;
  }
  // Arguments that no directive used are listed with type and value, so a mismatch with the format
  // shows in the output.
  if (next < args.size()) {
    out += "%!(EXTRA ";
    for (std::size_t k = next; k < args.size(); ++k) {
      if (k > next) out += ", ";
      out += args[k].typeName();
      out += '=';
      out += DefaultForm(args[k]);
    }
    out += ')';
  }
  return out;
}

std::string Sprint(std::span<const Arg> args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool isString = std::holds_alternative<std::string>(args[i].value());
    // A space goes only between two neighbours of which neither is a string: 1, 2, "a", 3 gives "1
    // 2a3".
    if (i > 0 && !isString && !std::holds_alternative<std::string>(args[i - 1].value())) out += ' ';
    out += DefaultForm(args[i]);
  }
  return out;
}

std::string Sprintln(std::span<const Arg> args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Unlike in Sprint, strings are set apart too; without arguments the result is the line feed
    // alone.
    if (i > 0) out += ' ';
    out += DefaultForm(args[i]);
  }
  out += '\n';
  return out;
}

}  // namespace vantle::fmt
