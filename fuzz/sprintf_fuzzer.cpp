// printf-style formatting: a format and a few arguments of every kind, taken
// from the input.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "hostlib/common/format.hpp"
#include "support/check.hpp"
#include "support/fuzz_input.hpp"

namespace {

using vantle::fmt::Arg;

template <class T>
T BitsOf(std::string_view bytes) {
  T value{};
  std::memcpy(&value, bytes.data(), std::min(sizeof(T), bytes.size()));
  return value;
}

// The first byte of a part picks the argument's kind; the rest is its value.
Arg ArgumentFrom(std::string_view part) {
  std::string_view value = part;
  switch (corvel::fuzz::TakeChoice(value, 8)) {
    case 0: return Arg(std::string(value));
    case 1: return Arg(BitsOf<std::int64_t>(value));
    case 2: return Arg(BitsOf<int>(value));
    case 3: return Arg(BitsOf<std::uint64_t>(value));
    case 4: return Arg(BitsOf<double>(value));
    case 5: return Arg(!value.empty() && (value.front() & 1) != 0);
    case 6: return Arg(BitsOf<float>(value));
    default: return Arg(nullptr);
  }
}

// Fixed and exponent forms of a finite number are C's, digit for digit, at any
// precision.
void CheckAgainstC(double value, int precision) {
  if (!std::isfinite(value)) return;
  for (const char* verb : {"f", "e"}) {
    const std::string format = "%." + std::to_string(precision) + verb;
    std::vector<char> expected(static_cast<std::size_t>(std::snprintf(nullptr, 0, format.c_str(), value)) + 1);
    std::snprintf(expected.data(), expected.size(), format.c_str(), value);
    FUZZ_CHECK(vantle::fmt::Sprintf(format, value) == expected.data(), "%f and %e print as C prints them");
  }
}

}  // namespace

// Input: NUL-separated: the format, then up to six arguments.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = corvel::fuzz::SplitParts(corvel::fuzz::AsText(data, size), 7);
  std::vector<Arg> args;
  for (std::size_t i = 1; i < parts.size(); ++i) args.push_back(ArgumentFrom(parts[i]));

  const std::string_view format = parts.front();
  const std::span<const Arg> list(args);
  (void)vantle::fmt::Sprintf(format, list);
  (void)vantle::fmt::Sprint(list);
  (void)vantle::fmt::Sprintln(list);
  const std::string quoted = vantle::fmt::Quote(format);
  FUZZ_CHECK(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"', "a quoted text is in quotes");

  if (format.find('%') == std::string_view::npos) {
    FUZZ_CHECK(vantle::fmt::Sprintf(format, std::span<const Arg>()) == format, "a format without verbs is itself");
  }
  FUZZ_CHECK(vantle::fmt::Sprintf("%s", std::string(format)) == format, "%s prints a text as it is");
  FUZZ_CHECK(vantle::fmt::Sprintf("%v", std::string(format)) == format, "%v prints a text as it is");
  const auto number = BitsOf<std::int64_t>(format);
  FUZZ_CHECK(vantle::fmt::Sprintf("%d", number) == std::to_string(number), "%d prints a number in decimal");
  CheckAgainstC(BitsOf<double>(format), format.size() > 8 ? static_cast<unsigned char>(format[8]) * 4 : 6);
  return 0;
}
