/*
 * Checks the exact text a table writes to a stream, down to the spaces at the end of a line. Rows
 * wait in the table until Print, which fills the cells of each column before the last to the
 * widest one seen and puts three spaces after each cell. Width means columns on the screen, so
 * colour sequences count nothing and some characters count two. The table remembers its widths and
 * whether the header is out, so one table can be printed several times as rows arrive.
 */
#include "hostlib/terminal/table.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "hostlib/terminal/color.hpp"

namespace vantle::terminal {
namespace {

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override { SetColorsForTesting(false); }
  // Colour is a setting of the whole program, so it is switched off again for the tests that
  // follow.
  void TearDown() override { SetColorsForTesting(false); }

  // What the table wrote since the last call.
  std::string Take() {
    std::string text = out.str();
    // Emptying the stream here is what lets a test look at each Print on its own.
    out.str("");
    return text;
  }

  std::ostringstream out;
};

// The last column is not filled: "State" is followed by three spaces only, although "STARTED"
// below it is two characters longer.
TEST_F(TableTest, AsciiColumnsAreFilledAndEveryCellEndsWithThreeSpaces) {
  auto table = NewPrintableTable(out, {"Name", "State"});
  table->Add("app1", "STARTED");
  table->Print();
  EXPECT_EQ(Take(),
            "Name   State   \n"
            "app1   STARTED   \n");
}

// "application" has 11 characters, so "Name" gets 7 spaces of filling and then the usual 3, 10 in
// all.
TEST_F(TableTest, WiderCellWidensItsColumnAndTheHeaderIsFilledToIt) {
  auto table = NewPrintableTable(out, {"Name", "State", "Valid"});
  table->Add("application", "STOPPED", "yes");
  table->Add("a", "RUNNING", "a much longer last cell");
  table->Print();
  EXPECT_EQ(Take(),
            "Name          State     Valid   \n"
            "application   STOPPED   yes   \n"
            "a             RUNNING   a much longer last cell   \n");
}

TEST_F(TableTest, HeaderWiderThanCellsSetsTheWidth) {
  auto table = NewPrintableTable(out, {"Runtime Type", "X"});
  table->Add("go", "1");
  table->Print();
  EXPECT_EQ(Take(),
            "Runtime Type   X   \n"
            "go             1   \n");
}

// "ab" is two columns short of "Name", so 2 + 3 = 5 spaces follow it. They come after the reset
// sequence, outside the colour.
TEST_F(TableTest, ColourSequencesTakeNoRoom) {
  SetColorsForTesting(true);
  auto table = NewPrintableTable(out, {"Name", "Valid"});
  table->Add("ab", "\x1b[0;32mabc\x1b[0m");
  table->Print();
  EXPECT_EQ(Take(),
            "\x1b[1;38mName\x1b[0m   \x1b[1;38mValid\x1b[0m   \n"
            "\x1b[1;36mab\x1b[0m     \x1b[0;32mabc\x1b[0m   \n");
}

// A cell that brings its own colour keeps it even while colours are off. It measures 6, so "ab"
// gets 4 + 3 = 7 spaces.
TEST_F(TableTest, ColouredCellOfAnotherColumnIsMeasuredByItsText) {
  auto table = NewPrintableTable(out, {"A", "B", "C"});
  table->Add("x", "\x1b[1;34mabcdef\x1b[0m", "z");
  table->Add("y", "ab", "z");
  table->Print();
  EXPECT_EQ(Take(),
            "A   B        C   \n"
            "x   \x1b[1;34mabcdef\x1b[0m   z   \n"
            "y   ab       z   \n");
}

// The first cell has 9 bytes and 3 characters but takes 6 columns, so "Name" is filled by 2.
// Counting bytes or characters would put the second column out of line.
TEST_F(TableTest, ThreeByteCharactersCountTwoColumns) {
  auto table = NewPrintableTable(out, {"Name", "Valid"});
  table->Add("日本語", "\u2713");  // three CJK characters: 6 columns; the check mark counts 2
  table->Add("x", "no");
  table->Print();
  EXPECT_EQ(Take(),
            "Name     Valid   \n"
            "日本語   \u2713   \n"
            "x        no   \n");
}

// The width follows the length of the encoding: a valid three-byte character counts 2 and other
// valid characters count 1. Bytes that do not form a character count 1 each, so broken text still
// gets a width.
TEST_F(TableTest, WidthRuleForOtherEncodings) {
  struct Case {
    std::string text;
    std::size_t width;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"é", 1},             // two bytes
      {"日本語", 6},        // three bytes each
      {"\U0001F600", 1},    // four bytes
      {"\xff\xfe", 2},      // not UTF-8: one each
      {"\xe6\x97", 2},      // a cut-off three-byte character: one per byte
      {"\xed\xa0\x80", 3},  // an encoded surrogate is not a character
      {"\x1b[1;36m日本\x1b[0m", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleWidth(c.text), c.width) << c.text;
}

// The second line has no text in the first column, but its place is still coloured and filled: 4
// columns for "Name" and 3 spaces, 7 in all, keep "line two" under "line one".
TEST_F(TableTest, MultiLineCellMakesTheRowTallerWithFilledEmptyCells) {
  SetColorsForTesting(true);
  auto table = NewPrintableTable(out, {"Name", "Notes"});
  table->Add("app", "line one\nline two");
  table->Print();
  EXPECT_EQ(Take(),
            "\x1b[1;38mName\x1b[0m   \x1b[1;38mNotes\x1b[0m   \n"
            "\x1b[1;36mapp\x1b[0m    line one   \n"
            "\x1b[1;36m\x1b[0m       line two   \n");
}

// The text after the last line break counts as a line too, so this cell has three lines, the third
// empty. The column is as wide as its longest line, 2, which makes the last row 2 + 3 + 3 = 8
// spaces.
TEST_F(TableTest, MultiLineFirstCell) {
  auto table = NewPrintableTable(out, {"N", "S"});
  table->Add("a\nbb\n", "x");
  table->Print();
  EXPECT_EQ(Take(),
            "N    S   \n"
            "a    x   \n"
            "bb      \n"
            "        \n");
}

TEST_F(TableTest, WidthsCarryAcrossPrintsAndTheHeaderIsPrintedOnce) {
  auto table = NewPrintableTable(out, {"Name", "State"});
  table->Print();
  EXPECT_EQ(Take(), "Name   State   \n");

  // Nothing was added since the last call, so nothing is written: printed rows are not kept for
  // the next Print.
  table->Print();
  EXPECT_EQ(Take(), "");

  table->Add("application", "up");
  table->Print();
  EXPECT_EQ(Take(), "application   up   \n");

  // The earlier width stays although this row is narrower; the header is not reprinted.
  table->Add("a", "down");
  table->Print();
  EXPECT_EQ(Take(), "a             down   \n");
}

TEST_F(TableTest, FewerCellsThanHeadersPrintsOnlyThoseCells) {
  auto table = NewPrintableTable(out, {"Name", "State", "Valid"});
  table->Add("app1");
  table->Add();  // no cells: nothing added
  table->Print();
  EXPECT_EQ(Take(),
            "Name   State   Valid   \n"
            "app1   \n");
}

// A cell without a header has no column width, so "x" is not filled to the length of "extra".
TEST_F(TableTest, CellsBeyondTheHeadersArePrintedUnfilled) {
  auto table = NewPrintableTable(out, {"A", "B"});
  table->Add("1", "2", "extra");
  table->Add("1", "2", "x");
  table->Print();
  EXPECT_EQ(Take(),
            "A   B   \n"
            "1   2   extra   \n"
            "1   2   x   \n");
}

TEST_F(TableTest, NoHeadersGivesAnEmptyHeaderLine) {
  auto table = NewPrintableTable(out, {});
  table->Print();
  EXPECT_EQ(Take(), "\n");
}

}  // namespace
}  // namespace vantle::terminal
