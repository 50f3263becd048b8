/*
 * Checks how text becomes booleans, integers and floating-point numbers, how a double is written
 * back as text, and how a JSON number becomes an integer. The tests mostly run tables that pair an
 * input with its expected result, where an empty optional means the input must be refused. A
 * refused input therefore differs from one that yields false or zero. The cases share no state and
 * can run in any order.
 */
#include "hostlib/configuration/value_conversion.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vantle::configuration {
namespace {

TEST(ParseBool, AcceptsExactlyTheTruthWords) {
  for (const char* word : {"1", "t", "T", "TRUE", "true", "True"}) EXPECT_EQ(ParseBool(word), true) << word;
  for (const char* word : {"0", "f", "F", "FALSE", "false", "False"}) EXPECT_EQ(ParseBool(word), false) << word;
  // Near misses: mixed case such as tRUE and surrounding blanks are refused, so input is neither
  // case-folded as a whole nor trimmed.
  for (const char* word : {"", "yes", "tRUE", "2", " true", "true ", "on"}) {
    EXPECT_EQ(ParseBool(word), std::nullopt) << word;
  }
}

struct IntCase {
  const char* text;
  std::optional<std::int64_t> expected;
};

TEST(ParseInt, ReadsSignsAndBasePrefixes) {
  // A leading 0 selects octal, so 012 is 1*8 + 2 = 10 and 08 is refused because 8 is no octal
  // digit. The negative range reaches one further than the positive. Hex 0x8000000000000000 is
  // 2^63, one above the maximum, and must not wrap to a negative number.
  const IntCase cases[] = {
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {"0", 0},
      {"-0", 0},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-0x10", -16},
      {"012", 10},
      {"-012", -10},
      {"00", 0},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"0x7fffffffffffffff", std::numeric_limits<std::int64_t>::max()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"0x8000000000000000", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"08", std::nullopt},
      {"0x", std::nullopt},
      {"0xg", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1_000", std::nullopt},
      {"0b101", std::nullopt},
  };
  for (const IntCase& c : cases) EXPECT_EQ(ParseInt(c.text), c.expected) << '"' << c.text << '"';
}

struct FloatCase {
  const char* text;
  std::optional<double> expected;
};

TEST(ParseFloat, ReadsDecimalNumbersAndTheSpecialWords) {
  const double inf = std::numeric_limits<double>::infinity();
  // Overflow and underflow differ: 1e309 is refused, while 1e-400 becomes zero. Infinity comes
  // only from its words, never from digits that are too large. A sign is taken before inf but not
  // before nan.
  const FloatCase cases[] = {
      {"1.5", 1.5},
      {"-1.5", -1.5},
      {"+2", 2},
      {".5", 0.5},
      {"5.", 5},
      {"1e3", 1000},
      {"1E-2", 0.01},
      {"-2.5e+2", -250},
      {"1e308", 1e308},
      {"1e-400", 0},  // too small to hold: rounds to zero
      {"inf", inf},
      {"-Inf", -inf},
      {"+INFINITY", inf},
      {"Infinity", inf},
      {"1e309", std::nullopt},  // too large
      {"-1e400", std::nullopt},
      {"infin", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"0x1p3", std::nullopt},
      {"1,5", std::nullopt},
      {" 1", std::nullopt},
      {"1.5x", std::nullopt},
      {"+nan", std::nullopt},
  };
  for (const FloatCase& c : cases) EXPECT_EQ(ParseFloat(c.text), c.expected) << '"' << c.text << '"';

  // NaN compares unequal to itself, so the table's equality check could not hold these words.
  for (const char* word : {"nan", "NaN", "NAN"}) {
    const auto value = ParseFloat(word);
    ASSERT_TRUE(value.has_value()) << word;
    EXPECT_TRUE(std::isnan(*value)) << word;
  }
}

TEST(FormatFloat, WritesTheShortestExactTextWithoutExponent) {
  // Digits stop once they identify the double, and zeros fill the remaining places:
  // 12345678901234567890 keeps 17 digits and ends in 000. The smallest double needs 324 decimals,
  // the largest 309 digits. Negative zero keeps its sign.
  const std::pair<double, std::string> cases[] = {
      {100, "100"},
      {1.5, "1.5"},
      {-0.25, "-0.25"},
      {0.1, "0.1"},
      {1e21, "1000000000000000000000"},
      {1e-7, "0.0000001"},
      {123456789.125, "123456789.125"},
      {0, "0"},
      {-0.0, "-0"},
      {12345678901234567890.0, "12345678901234567000"},
      {5e-324, "0." + std::string(323, '0') + "5"},
      {1.7976931348623157e308, "17976931348623157" + std::string(292, '0')},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatFloat(value), text) << text;
}

TEST(ConvertToInt, DropsTheFractionOfNumbersThatFit) {
  EXPECT_EQ(ConvertToInt(nlohmann::json(3.9)), 3);
  EXPECT_EQ(ConvertToInt(nlohmann::json(-3.9)), -3);
  // The lower bound is inclusive and the upper exclusive: -2^63 is exactly the smallest int64,
  // while 2^63 is one past the largest. Doubles cannot hold 2^63 - 1, so comparing against the
  // maximum converted to double would let 2^63 through.
  EXPECT_EQ(ConvertToInt(nlohmann::json(-9223372036854775808.0)), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(ConvertToInt(nlohmann::json(9223372036854775808.0)), std::nullopt);
  EXPECT_EQ(ConvertToInt(nlohmann::json(1e300)), std::nullopt);
}

}  // namespace
}  // namespace vantle::configuration
