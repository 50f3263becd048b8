#include "hostlib/terminal/prompt_destination.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "hostlib/common/ascii_case.hpp"
#include "hostlib/platform/c_number.hpp"
#include "hostlib/terminal/prompt_errors.hpp"

namespace vantle::terminal {
namespace {

template <class T>
std::string TypeNameOf() {
  if constexpr (std::same_as<T, bool>) return "bool";
  else if constexpr (std::same_as<T, float>) return "float32";
  else if constexpr (std::same_as<T, double>) return "float64";
  else if constexpr (std::same_as<T, std::string>) return "string";
  else if constexpr (std::same_as<T, DynamicValue>) return "interface {}";
  else if constexpr (std::same_as<T, int>) return "int";
  else if constexpr (std::same_as<T, unsigned>) return "uint";
  else if constexpr (std::signed_integral<T>) return "int" + std::to_string(sizeof(T) * 8);
  else return "uint" + std::to_string(sizeof(T) * 8);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Decimal with an optional sign, the way the answer of an integer prompt is written.
std::optional<std::int64_t> ParseSigned(std::string_view text) {
  if (text.size() > 1 && text[0] == '+' && IsDigit(text[1])) text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Decimal digits only: no sign.
std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (text.empty() || !IsDigit(text[0]) || ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Digits of `isDigit` with an optional fraction, at least one digit in all;
// returns the position after them, or npos.
template <class DigitTest>
std::size_t SkipMantissa(std::string_view s, std::size_t i, DigitTest isDigit) {
  std::size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  return digits == 0 ? std::string_view::npos : i;
}

// An exponent: the marker, an optional sign and at least one decimal digit.
std::size_t SkipExponent(std::string_view s, std::size_t i, char marker) {
  if (i >= s.size() || (s[i] | 0x20) != marker) return std::string_view::npos;
  ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t start = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i == start ? std::string_view::npos : i;
}

// Whether `s` (sign already removed) is a decimal or hexadecimal floating-point number.
bool IsFloatSyntax(std::string_view s) {
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    std::size_t i = SkipMantissa(s, 2, IsHexDigit);
    if (i == std::string_view::npos) return false;
    i = SkipExponent(s, i, 'p');  // a hexadecimal number needs its binary exponent
    return i == s.size();
  }
  std::size_t i = SkipMantissa(s, 0, IsDigit);
  if (i == std::string_view::npos) return false;
  if (i == s.size()) return true;
  return SkipExponent(s, i, 'e') == s.size();
}

// A 64-bit floating-point number: decimal or hexadecimal with an optional sign,
// or inf, infinity, nan in any case. A number too large for 64 bits is refused;
// one too small becomes zero.
std::optional<double> ParseFloat(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  const std::string word = ToLowerASCII(body);
  if (word == "inf" || word == "infinity") {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (word == "nan" && body.size() == text.size()) return std::numeric_limits<double>::quiet_NaN();
  if (!IsFloatSyntax(body)) return std::nullopt;

  // strtod reads the decimal point of the current locale; answers use ".".
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double value = platform::StrtodC(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  if (std::isinf(value)) return std::nullopt;  // overflow: the text itself was no infinity
  return value;
}

template <class Int>
Status StoreSigned(const std::string& answer, Int& dest) {
  const auto value = ParseSigned(answer);
  // A number the destination cannot hold is refused rather than cut short.
  if (!value || *value < std::numeric_limits<Int>::min() || *value > std::numeric_limits<Int>::max()) {
    return std::unexpected(ErrInputNotNumber);
  }
  dest = static_cast<Int>(*value);
  return {};
}

template <class UInt>
Status StoreUnsigned(const std::string& answer, UInt& dest) {
  const auto value = ParseUnsigned(answer);
  if (!value || *value > std::numeric_limits<UInt>::max()) return std::unexpected(ErrInputNotNumber);
  dest = static_cast<UInt>(*value);
  return {};
}

template <class Float>
Status StoreFloat(const std::string& answer, Float& dest) {
  const auto value = ParseFloat(answer);
  if (!value) return std::unexpected(ErrInputNotFloatNumber);
  if constexpr (std::same_as<Float, float>) {
    // A finite answer beyond the range of a 32-bit number is refused rather than made infinite.
    if (std::isfinite(*value) && std::fabs(*value) > std::numeric_limits<float>::max()) {
      return std::unexpected(ErrInputNotFloatNumber);
    }
  }
  dest = static_cast<Float>(*value);
  return {};
}

Status StoreBool(const std::string& answer, bool& dest) {
  const std::string word = ToLowerASCII(answer);
  if (word == "y" || word == "yes") {
    dest = true;
  } else if (word == "n" || word == "no") {
    dest = false;
  } else {
    return std::unexpected(ErrInputNotBool);
  }
  return {};
}

// Converts into a variable of a fixed type.
template <class T>
Status Store(const std::string& answer, T& dest) {
  if constexpr (std::same_as<T, bool>) return StoreBool(answer, dest);
  else if constexpr (std::same_as<T, std::string>) {
    dest = answer;
    return {};
  } else if constexpr (std::floating_point<T>) return StoreFloat(answer, dest);
  else if constexpr (std::signed_integral<T>) return StoreSigned(answer, dest);
  else return StoreUnsigned(answer, dest);
}

}  // namespace

std::string DestinationTypeName(const DestinationRef& dest) {
  return std::visit([](auto* p) { return "*" + TypeNameOf<std::remove_pointer_t<decltype(p)>>(); }, dest);
}

fmt::Arg CurrentValue(const DestinationRef& dest) {
  return std::visit(
      [](auto* p) -> fmt::Arg {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::same_as<T, DynamicValue>) {
          return std::visit([](const auto& held) { return fmt::Arg(held); }, *p);
        } else {
          return fmt::Arg(*p);
        }
      },
      dest);
}

bool HoldsBool(const DestinationRef& dest) {
  if (std::holds_alternative<bool*>(dest)) return true;
  if (auto* const* dynamic = std::get_if<DynamicValue*>(&dest)) return std::holds_alternative<bool>(**dynamic);
  return false;
}

Status ConvertAnswer(const std::string& answer, const DestinationRef& dest) {
  return std::visit(
      [&](auto* p) -> Status {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::same_as<T, DynamicValue>) {
          // A fresh value of the held type takes the answer; the variable changes only on success.
          return std::visit(
              [&](const auto& held) -> Status {
                std::remove_cvref_t<decltype(held)> fresh{};
                auto converted = Store(answer, fresh);
                if (converted) *p = std::move(fresh);
                return converted;
              },
              *p);
        } else {
          return Store(answer, *p);
        }
      },
      dest);
}

}  // namespace vantle::terminal
