#include "hostlib/common/float_text.hpp"

#include <charconv>
#include <cstdlib>

namespace vantle::fmt {

std::string ShortestScientific(double value) {
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  return std::string(buffer, r.ptr);
}

std::string ShortestFixed(double value) {
  // The shortest digits come from the scientific form; placing the decimal point
  // ourselves avoids printing the exact binary expansion of large values.
  const std::string sci = ShortestScientific(value);
  const std::size_t e = sci.find('e');
  if (e == std::string::npos) return sci;  // inf, nan
  std::string mantissa = sci.substr(0, e);
  const int exponent = std::atoi(sci.c_str() + e + 1);
  std::string sign;
  if (!mantissa.empty() && mantissa[0] == '-') {
    sign = "-";
    mantissa.erase(0, 1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }
  const int pointAt = 1 + exponent;  // digits before the decimal point
  std::string out;
  if (pointAt <= 0) {
    out = "0." + std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
  } else if (static_cast<std::size_t>(pointAt) >= digits.size()) {
    out = digits + std::string(static_cast<std::size_t>(pointAt) - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<std::size_t>(pointAt)) + "." + digits.substr(static_cast<std::size_t>(pointAt));
  }
  return sign + out;
}

}  // namespace vantle::fmt
