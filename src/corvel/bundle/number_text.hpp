// The texts numbers keep in a bundle. A number is written as it was read, so
// that no digit and no range is lost to a double on the way: YAML's floats and
// JSON's numbers alike, YAML's special floats in one spelling each.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvel::bundle {

// ".inf", "-.inf" or ".nan" when `scalar` is one of the special floats of
// YAML's core schema (".inf", "+.Inf", "-.INF", ".NaN", ...).
std::optional<std::string_view> SpecialFloat(std::string_view scalar);

// The JSON form of the number read as `text`, value for value: without a "+"
// sign or leading zeros, with digits on both sides of a point (".5" is "0.5",
// "5." is "5"). Nothing for the special floats, which JSON cannot write, and
// for any other text that is no decimal number.
std::optional<std::string> JsonNumberText(std::string_view text);

}  // namespace corvel::bundle
