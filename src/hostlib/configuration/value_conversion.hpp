// Conversions between the JSON values that a plugin's own settings hold: text,
// truth values, integers and floating-point numbers, with the parsing rules of
// the host's settings files (true/false words, 0x and 0 prefixes, inf and nan).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "hostlib/common/bool_word.hpp"

namespace vantle::configuration {

// A boolean gives "true" or "false", a number its shortest exact decimal text
// (never in exponent form), a string itself, null the empty string.
std::optional<std::string> ConvertToString(const nlohmann::json& value);
// A boolean, or a string that ParseBool (hostlib/common/bool_word.hpp) accepts.
std::optional<bool> ConvertToBool(const nlohmann::json& value);
// A number with its fraction dropped (when it fits), or a string that ParseInt accepts.
std::optional<std::int64_t> ConvertToInt(const nlohmann::json& value);
// A number, or a string that ParseFloat accepts.
std::optional<double> ConvertToFloat(const nlohmann::json& value);

// A signed 64-bit integer with an optional sign; "0x"/"0X" is hexadecimal, a
// leading "0" octal, anything else decimal. Overflow fails.
std::optional<std::int64_t> ParseInt(std::string_view text);
// A decimal floating-point number with optional sign and exponent, or the words
// inf, infinity (optionally signed) and nan in any letter case. Overflow fails;
// underflow gives zero.
std::optional<double> ParseFloat(std::string_view text);

// The shortest decimal text that reads back to `value`, without an exponent.
std::string FormatFloat(double value);

}  // namespace vantle::configuration
