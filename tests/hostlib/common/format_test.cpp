/*
 * Checks printf-style formatting with the verbs and error markers known from Go. A wrong, missing
 * or surplus argument does not make the call fail; it leaves a marker in the resulting text.
 */
#include "hostlib/common/format.hpp"

#include <gtest/gtest.h>

namespace vantle::fmt {
namespace {

TEST(Sprintf, VerbsAndMarkers) {
  struct Case {
    std::string got;
    std::string want;
  };
  // In "%05d" the sign counts towards the width, so -42 becomes -0042. For %c, surrogates,
  // negative values and values above 0x10FFFF turn into U+FFFD, while 0xFFFF and 0x10FFFF
  // themselves pass.
  const Case cases[] = {
      {Sprintf("plain text"), "plain text"},
      {Sprintf("100%% sure"), "100% sure"},
      {Sprintf("%s and %v", "a", std::string("b")), "a and b"},
      {Sprintf("%d items", 42), "42 items"},
      {Sprintf("%d", -7LL), "-7"},
      {Sprintf("%v %v", true, false), "true false"},
      {Sprintf("%q", "say \"hi\"\n"), "\"say \\\"hi\\\"\\n\""},
      {Sprintf("%T %T %T %T", "x", 1, 2.5, true), "string int float64 bool"},
      {Sprintf("%5d|%-5d|%05d", 42, 42, -42), "   42|42   |-0042"},
      {Sprintf("%.2s|%6s", "abcdef", "ab"), "ab|    ab"},
      {Sprintf("%x %X %#x", 255, 255, 255), "ff FF 0xff"},
      {Sprintf("%.2f %e %v %v", 3.14159, 1234.5, 0.5, 1e6), "3.14 1.234500e+03 0.5 1e+06"},
      {Sprintf("%s"), "%!s(MISSING)"},
      {Sprintf("%d", "abc"), "%!d(string=abc)"},
      {Sprintf("%s", 5), "%!s(int=5)"},
      {Sprintf("a", "extra", 3), "a%!(EXTRA string=extra, int=3)"},
      {Sprintf("trailing %"), "trailing %!(NOVERB)"},
      {Sprintf("%v", nullptr), "<nil>"},
      {Sprintf("%s", "héllo wörld"), "héllo wörld"},
      {Sprintf("%c%c%c%c", 65, 0xE9, 0x65E5, 0x1F600), "Aé日😀"},
      {Sprintf("%c|%c|%c|%c", 0xFFFF, 0x10FFFF, 0x110000, -1), "\uFFFF|\U0010FFFF|\uFFFD|\uFFFD"},
      {Sprintf("%c%c", 0xD800, 0xDFFF), "\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Sprintf, PercentInsideAValueIsNotReadAsAFormat) {
  EXPECT_EQ(Sprintf("%s", "http://host/a%20b?x=%d"), "http://host/a%20b?x=%d");
}

TEST(Sprint, SpacesOnlyBetweenNonStrings) {
  const Arg args[] = {Arg("a"), Arg(1), Arg(2), Arg("b"), Arg(true)};
  // Sprint puts a blank between two neighbours only if neither is a string, here just between 1
  // and 2. Sprintln separates them regardless of type.
  EXPECT_EQ(Sprint(args), "a1 2btrue");
  EXPECT_EQ(Sprintln(args), "a 1 2 b true\n");
}

}  // namespace
}  // namespace vantle::fmt

namespace vantle::fmt {
namespace {

TEST(Sprintf, WidthsAndPrecisionsFromArgumentsAreBounded) {
  EXPECT_EQ(Sprintf("%*d", std::int64_t{622884899}, 5), "%!(BADWIDTH)5");
  // 2147483648 is one more than a signed 32-bit integer holds. The refused width is still used up
  // as an argument, so 5 is printed without padding.
  EXPECT_EQ(Sprintf("%*d", std::int64_t{2147483648}, 5), "%!(BADWIDTH)5");
  EXPECT_EQ(Sprintf("%.*s", std::int64_t{1000001}, "abc"), "%!(BADPREC)abc");
  EXPECT_EQ(Sprintf("%.*d", std::int64_t{-1}, 5), "%!(BADPREC)5");
  EXPECT_EQ(Sprintf("%*d|", std::int64_t{4}, 5), "   5|");
  // A negative width means left-aligned, here in 4 columns, whereas a negative precision is
  // refused above.
  EXPECT_EQ(Sprintf("%*d|", std::int64_t{-4}, 5), "5   |");
  EXPECT_EQ(Sprintf("%.*s", std::int64_t{2}, "abc"), "ab");
}

}  // namespace
}  // namespace vantle::fmt
