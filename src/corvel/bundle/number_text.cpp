/*
 * Checks and rewrites number spellings as text, with no conversion to a numeric type.
 * JsonNumberText splits off sign, whole part, fraction and exponent, checks the parts, then joins
 * them in JSON's form.
 */
#include "corvel/bundle/number_text.hpp"

#include <algorithm>

namespace corvel::bundle {
namespace {

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The views returned point at literals, so they outlive `scalar`.
std::optional<std::string_view> SpecialFloat(std::string_view scalar) {
  const bool negative = scalar.starts_with('-');
  if (negative || scalar.starts_with('+')) {
    scalar.remove_prefix(1);
    if (scalar == ".inf" || scalar == ".Inf" || scalar == ".INF") return negative ? "-.inf" : ".inf";
    // A sign goes with infinity only: "-.nan" gives nothing.
    return std::nullopt;
  }
  if (scalar == ".inf" || scalar == ".Inf" || scalar == ".INF") return ".inf";
  if (scalar == ".nan" || scalar == ".NaN" || scalar == ".NAN") return ".nan";
  return std::nullopt;
}

std::optional<std::string> JsonNumberText(std::string_view text) {
  std::string json;
  if (text.starts_with('-') || text.starts_with('+')) {
    if (text.front() == '-') json.push_back('-');
    text.remove_prefix(1);
  }
  const std::size_t exponentAt = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, exponentAt);
  std::string_view exponent = exponentAt == std::string_view::npos ? std::string_view() : text.substr(exponentAt);
  const std::size_t point = mantissa.find('.');
  std::string_view whole = mantissa.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  // AllDigits holds for an empty part, which lets ".5" and "5." through; the last test refuses a
  // lone ".".
  if (!AllDigits(whole) || !AllDigits(fraction) || (whole.empty() && fraction.empty())) return std::nullopt;
  if (!exponent.empty()) {
    std::string_view digits = exponent.substr(1);
    if (digits.starts_with('-') || digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || !AllDigits(digits)) return std::nullopt;
  }
  // For "000" the search gives npos, which min caps at the length; the empty rest then becomes
  // "0". "+007.50e3" ends as "7.50e3".
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
  json += whole.empty() ? std::string_view("0") : whole;
  if (!fraction.empty()) {
    json.push_back('.');
    json += fraction;
  }
  // Kept as read, since JSON allows a "+" and leading zeros in an exponent.
  json += exponent;
  return json;
}

}  // namespace corvel::bundle
