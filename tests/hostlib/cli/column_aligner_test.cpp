/*
 * Checks how tab-separated text is turned into aligned columns. A tab ends a cell, neighbouring
 * lines with a cell in the same column form a run, and the column gets the width of the run's
 * widest cell plus the padding. Text after a line's last tab does not count towards a width.
 */
#include "hostlib/cli/column_aligner.hpp"

#include <gtest/gtest.h>

namespace vantle::cli {
namespace {

TEST(AlignColumns, PadsEachRunOfLinesToItsWidestCellPlusTwo) {
  const std::string text =
      "   --go\t\n"
      "   --output value\tWhen present\n"
      "\tcontinued\n"
      "no tab here\n"
      "a\tb\n";
  // "   --output value" has 17 characters, so the column is 19 wide and "   --go" is filled up
  // with 12 blanks.
  const std::string expected =
      "   --go            \n"
      "   --output value  When present\n"
      "                   continued\n"
      "no tab here\n"
      "a  b\n";  // a new run after the line without a cell
  EXPECT_EQ(AlignColumns(text), expected);
}

TEST(AlignColumns, NestedColumnsAreMeasuredWithinTheirOwnRuns) {
  const std::string text =
      "\t\tOPENAPI  - first\n"
      "\t\t\t\tcontinued\n"
      "\t\tAPP\t\t- second\n"
      "\t\tLONGER_NAME\t- third\n";
  // LONGER_NAME makes the third column 13 wide; an empty fourth cell on the two lines before it
  // adds 2 more.
  const std::string expected =
      "    OPENAPI  - first\n"
      "                   continued\n"  // 2 + 2 + 13 + 2
      "    APP            - second\n"
      "    LONGER_NAME  - third\n";
  EXPECT_EQ(AlignColumns(text), expected);
}

TEST(AlignColumns, CountsCharactersNotBytesAndKeepsTheLastLineAsIs) {
  EXPECT_EQ(AlignColumns("äö\tx\nabc\ty"), "äö   x\nabc  y");
  EXPECT_EQ(AlignColumns(""), "");
  EXPECT_EQ(AlignColumns("\n\n"), "\n\n");
  EXPECT_EQ(AlignColumns("\tx"), "  x");  // an empty cell still takes the padding
}

TEST(AlignColumns, HonoursMinimumWidthAndPadding) {
  // The cell needs 1 + 1 = 2, which the minimum raises to 6.
  EXPECT_EQ(AlignColumns("a\tb\n", {.minWidth = 6, .padding = 1}), "a     b\n");
  EXPECT_EQ(AlignColumns("\tb\n", {.minWidth = 1, .padding = 0}), " b\n");
}

}  // namespace
}  // namespace vantle::cli
