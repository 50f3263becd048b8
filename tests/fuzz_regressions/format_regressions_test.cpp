// printf-style formatting on inputs the sprintf harness found: widths and
// precisions taken from arguments, and precisions longer than a number's digits.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hostlib/common/format.hpp"

namespace vantle::fmt {
namespace {

// A width or precision argument beyond a million is refused with a marker, as a
// negative precision is; a missing one is marked too.
TEST(FuzzRegressions, StarArgumentsOutOfRangeAreMarked) {
  struct Case {
    std::string got;
    std::string want;
  };
  const Case cases[] = {
      // Found: a width of 622884899 built a 600 MB string.
      {Sprintf("%*d", std::int64_t{622884899}, 5), "%!(BADWIDTH)5"},
      {Sprintf("%*d", std::int64_t{1000001}, 5), "%!(BADWIDTH)5"},
      {Sprintf("%*d", std::int64_t{-1000001}, 5), "%!(BADWIDTH)5"},
      // Truncated to int this width is INT_MIN, which cannot be negated.
      {Sprintf("%*d", std::int64_t{2147483648}, 5), "%!(BADWIDTH)5"},
      {Sprintf("%.*s", std::int64_t{1000001}, "abc"), "%!(BADPREC)abc"},
      {Sprintf("%.*d", std::int64_t{-1}, 5), "%!(BADPREC)5"},
      {Sprintf("%*d"), "%!(BADWIDTH)%!d(MISSING)"},
      // In range they still work, a negative width padding on the right.
      {Sprintf("%*d|", std::int64_t{4}, 5), "   5|"},
      {Sprintf("%*d|", std::int64_t{-4}, 5), "5   |"},
      {Sprintf("%.*s", std::int64_t{2}, "abc"), "ab"},
  };
  // A wrong answer may be hundreds of megabytes: show only its start.
  for (const auto& c : cases) {
    EXPECT_TRUE(c.got == c.want) << "want " << c.want << ", got " << c.got.size() << " bytes: " << c.got.substr(0, 40);
  }
}

std::string PrintedByC(const std::string& format, double value) {
  std::vector<char> text(static_cast<std::size_t>(std::snprintf(nullptr, 0, format.c_str(), value)) + 1);
  std::snprintf(text.data(), text.size(), format.c_str(), value);
  return text.data();
}

// Found: "%.388f" of 2.2835497767193327e+243 came out cut short, the digits
// outgrowing a fixed buffer. Fixed and exponent forms print every digit asked for.
TEST(FuzzRegressions, LongPrecisionsPrintEveryDigit) {
  struct Case {
    const char* format;
    double value;
  };
  const Case cases[] = {
      {"%.388f", 2.2835497767193327e+243},
      {"%.600f", 1.0},
      {"%.1020f", -1.7976931348623157e+308},
      {"%.700e", 0.1},
      {"%.1074f", 4.9406564584124654e-324},
  };
  for (const auto& c : cases) EXPECT_EQ(Sprintf(c.format, c.value), PrintedByC(c.format, c.value)) << c.format;
}

}  // namespace
}  // namespace vantle::fmt
