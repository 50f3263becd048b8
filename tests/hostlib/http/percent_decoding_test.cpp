/*
 * Runs each text through two decoders: a strict one that reports where the first malformed escape
 * stands, and a lenient one that keeps it as written. Both take the same choice of what a plus
 * sign means.
 */
#include "hostlib/http/percent_decoding.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace vantle::http {
namespace {

struct DecodeCase {
  std::string_view text;
  PlusSign plus;
  std::optional<std::string_view> decoded;  // nothing: refused
  std::size_t badEscape = 0;                 // where, when refused
  std::string_view lenient;                  // malformed escapes kept
};

TEST(PercentDecode, DecodesEscapesAndRefusesOrKeepsMalformedOnes) {
  constexpr auto kLiteral = PlusSign::Literal;
  constexpr auto kSpace = PlusSign::Space;
  // Positions count in the input: %41%zz fails at 3, though only one character was decoded. The
  // lenient form keeps just the bad percent sign and reads on from the next character, so %%41
  // gives %A. An escaped plus stays a plus even where a bare one becomes a space.
  const DecodeCase cases[] = {
      {"", kLiteral, "", 0, ""},
      {"a+b%2Bc", kLiteral, "a+b+c", 0, "a+b+c"},
      {"a+b%2Bc", kSpace, "a b+c", 0, "a b+c"},
      {"%c3%A9/%2f", kLiteral, "\xC3\xA9//", 0, "\xC3\xA9//"},
      {"x%00y", kLiteral, std::string_view("x\0y", 3), 0, std::string_view("x\0y", 3)},
      {"%41%zz", kLiteral, std::nullopt, 3, "A%zz"},
      {"a%4", kSpace, std::nullopt, 1, "a%4"},
      {"100%", kLiteral, std::nullopt, 3, "100%"},
      {"%%41", kLiteral, std::nullopt, 0, "%A"},
      {"%+1+", kSpace, std::nullopt, 0, "% 1 "},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const auto decoded = PercentDecode(c.text, c.plus);
    if (c.decoded) {
      ASSERT_TRUE(decoded);
      EXPECT_EQ(*decoded, *c.decoded);
    } else {
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error(), c.badEscape);
    }
    EXPECT_EQ(PercentDecodeKeepingMalformed(c.text, c.plus), c.lenient);
  }
}

}  // namespace
}  // namespace vantle::http
