/*
 * Checks two text conversions against tables of spellings: JsonNumberText, which rewrites a
 * decimal number as JSON allows it and keeps digits and exponents a double would lose, and
 * SpecialFloat, which brings the spellings of infinity and not-a-number to one form.
 */
#include "corvel/bundle/number_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace corvel::bundle {
namespace {

TEST(NumberText, JsonFormIsTheSameValueWrittenAsJsonWritesIt) {
  // Only the spelling may change: "+.5" drops the plus and gains a zero, "007.50" keeps its last
  // zero. Infinities, unfinished numbers and hexadecimal yield nothing.
  const struct {
    const char* read;
    std::optional<std::string> json;
  } cases[] = {
      {"1e400", "1e400"},
      {"-2.5E-400", "-2.5E-400"},
      {"0.10000000000000000000001", "0.10000000000000000000001"},
      {"+.5", "0.5"},
      {"-.5e3", "-0.5e3"},
      {"5.", "5"},
      {"5.e+3", "5e+3"},
      {"007.50", "7.50"},
      {"-00", "-0"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {".inf", std::nullopt},
      {"-.inf", std::nullopt},
      {".nan", std::nullopt},
      {".", std::nullopt},
      {"1e", std::nullopt},
      {"0x1F", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonNumberText(c.read), c.json) << c.read;
}

TEST(NumberText, SpecialFloatsTakeOneSpelling) {
  const struct {
    const char* scalar;
    std::optional<std::string_view> special;
  } cases[] = {
      {".inf", ".inf"}, {".Inf", ".inf"},   {"+.INF", ".inf"}, {"-.inf", "-.inf"}, {"-.Inf", "-.inf"},
      {".nan", ".nan"}, {".NaN", ".nan"},   {".NAN", ".nan"},  {"-.nan", std::nullopt},
      {".iNf", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SpecialFloat(c.scalar), c.special) << c.scalar;
}

}  // namespace
}  // namespace corvel::bundle
