/*
 * Checks trimming at both ends of a text, once for the six ASCII spaces and once for a set the
 * caller names; inner characters stay.
 */
#include "hostlib/common/ascii_space.hpp"

#include <gtest/gtest.h>

namespace vantle {
namespace {

struct TrimCase {
  std::string_view text;
  std::string_view trimmed;
};

TEST(TrimASCIISpace, TrimsTheSixASCIISpacesAtBothEndsOnly) {
  // The last case passes the length 3 because a NUL would end a plain C string; NUL is not
  // trimmed.
  const TrimCase cases[] = {
      {"", ""},
      {" \t\n\v\f\r", ""},
      {"\v\fsdk generate\r\n", "sdk generate"},
      {"  a  b  ", "a  b"},
      // bytes of non-ASCII spaces (U+00A0, U+3000) are text
      {"\xC2\xA0name\xE3\x80\x80", "\xC2\xA0name\xE3\x80\x80"},
      {std::string_view("\0x\0", 3), std::string_view("\0x\0", 3)},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(TrimASCIISpace(text), trimmed) << testing::PrintToString(text);
}

TEST(TrimAnyOf, TrimsOnlyTheCharactersNamed) {
  // "\v" is not in the set, so trimming from the left stops at once.
  EXPECT_EQ(TrimAnyOf("\v de \t", " \t\r\n"), "\v de");
  EXPECT_EQ(TrimAnyOf("--x-y--", "-"), "x-y");
  EXPECT_EQ(TrimAnyOf("abc", ""), "abc");
  const std::string_view text = " inner ";
  const std::string_view trimmed = TrimAnyOf(text, " ");
  EXPECT_EQ(trimmed.data(), text.data() + 1);  // a view into the text, no copy
}

}  // namespace
}  // namespace vantle
