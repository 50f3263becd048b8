/*
 * Converts loosely typed JSON values to strings, booleans, integers and floats, and parses and
 * formats numbers as text. The ConvertTo functions choose by the JSON type and pass strings on to
 * the matching text parser. A type or text that does not fit gives nullopt, so callers can tell it
 * from a real zero, false or empty string. Nothing is kept between calls.
 */
#include "hostlib/configuration/value_conversion.hpp"

#include "hostlib/common/ascii_case.hpp"
#include "hostlib/common/decimal_number.hpp"
#include "hostlib/common/float_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vantle::configuration {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Larger than any base ParseInt uses, so its test against the base rejects the character.
  return 99;
}

// The decimal exponent of the leading significant digit of a well-formed decimal
// number, to tell an overflow from an underflow.
long long DecimalMagnitude(std::string_view number) {
  // Counts places from the first nonzero digit: "123.4" gives 2, and "0.00123" gives -3, two for
  // the zeros after the point and one for the 1.
  long long magnitude = 0;
  bool seenPoint = false;
  bool seenSignificant = false;
  std::size_t i = 0;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    const char c = number[i];
    if (c == '.') {
      seenPoint = true;
    } else if (!seenSignificant && c == '0') {
      if (seenPoint) --magnitude;
    } else if (!seenSignificant) {
      seenSignificant = true;
      if (seenPoint) --magnitude;
    } else if (!seenPoint) {
      ++magnitude;
    }
  }
  long long exponent = 0;
  if (i < number.size()) {
    bool negative = false;
    ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
    // The cap keeps a very long exponent from overflowing while leaving its size far beyond the
    // range of a double.
    for (; i < number.size(); ++i) exponent = std::min(exponent * 10 + (number[i] - '0'), 1'000'000'000LL);
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent;
}

}  // namespace

std::optional<std::int64_t> ParseInt(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // The prefix sets the base: "0x1F" is 31 and "017" is 15. A lone "0" is too short for either
  // test and stays decimal, "08" fails because 8 is no octal digit, and "0x" fails because nothing
  // follows the prefix.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() >= 2 && text[0] == '0') {
    base = 8;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;

  // Accumulate the magnitude unsigned; the negative range reaches one further.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  std::uint64_t magnitude = 0;
  for (char c : text) {
    const int digit = DigitValue(c);
    if (digit >= base) return std::nullopt;
    // Tests before multiplying, so the accumulator cannot wrap. For a positive decimal with
    // 922337203685477580 read so far, a final 7 reaches the limit exactly and is accepted, while
    // an 8 is refused.
    if (magnitude > (limit - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base)) return std::nullopt;
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  // A magnitude of 2^63 has no positive int64 form to negate, so the minimum is returned directly.
  if (negative) return magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                               : -static_cast<std::int64_t>(magnitude);
  return static_cast<std::int64_t>(magnitude);
}

std::optional<double> ParseFloat(std::string_view text) {
  std::string_view magnitudeText = text;
  double sign = 1;
  if (!magnitudeText.empty() && (magnitudeText[0] == '+' || magnitudeText[0] == '-')) {
    sign = magnitudeText[0] == '-' ? -1 : 1;
    // The sign is taken off here because from_chars does not accept a leading '+'; it is applied
    // again to the result.
    magnitudeText.remove_prefix(1);
  }
  if (EqualFold(magnitudeText, "inf") || EqualFold(magnitudeText, "infinity")) {
    return sign * std::numeric_limits<double>::infinity();
  }
  // "nan" takes no sign.
  if (EqualFold(text, "nan")) return std::numeric_limits<double>::quiet_NaN();
  if (!IsDecimalNumber(magnitudeText)) return std::nullopt;

  double value = 0;
  const auto [end, error] = std::from_chars(magnitudeText.data(), magnitudeText.data() + magnitudeText.size(), value);
  // The number must use up the whole text; a parsed prefix is not enough.
  if (end != magnitudeText.data() + magnitudeText.size()) return std::nullopt;
  // from_chars reports the same error for both ends of the range and leaves `value` unset, so the
  // magnitude decides: "1e400" gives 400 and is refused, "-1e-400" gives -400 and becomes negative
  // zero.
  if (error == std::errc::result_out_of_range) {
    if (DecimalMagnitude(magnitudeText) >= 0) return std::nullopt;  // too large
    return sign * 0.0;                                               // too small: rounds to zero
  }
  if (error != std::errc()) return std::nullopt;
  return sign * value;
}

std::string FormatFloat(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  return fmt::ShortestFixed(value);
}

std::optional<std::string> ConvertToString(const nlohmann::json& value) {
  // Null converts to the empty string, whereas the other conversions give nullopt for it. Arrays
  // and objects have no string form here.
  if (value.is_null()) return std::string();
  if (value.is_boolean()) return std::string(value.get<bool>() ? "true" : "false");
  if (value.is_number()) return FormatFloat(value.get<double>());
  if (value.is_string()) return value.get<std::string>();
  return std::nullopt;
}

std::optional<bool> ConvertToBool(const nlohmann::json& value) {
  // Numbers are not taken as booleans, so a JSON 1 gives nullopt.
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_string()) return ParseBool(value.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<std::int64_t> ConvertToInt(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    // is_number_integer also holds for unsigned values, and one above the int64 maximum would
    // change its value in the conversion below.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return value.get<std::int64_t>();
  }
  if (value.is_number_float()) {
    // Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. The range test must come
    // before the cast, which is undefined for a value that does not fit.
    const double number = std::trunc(value.get<double>());
    // 2^63 itself does not fit; NaN fails both comparisons.
    if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  // Strings follow ParseInt's prefixes, so "010" gives 8.
  if (value.is_string()) return ParseInt(value.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<double> ConvertToFloat(const nlohmann::json& value) {
  // Covers integers as well as floats, so a JSON 3 gives 3.0.
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return ParseFloat(value.get_ref<const std::string&>());
  return std::nullopt;
}

}  // namespace vantle::configuration
