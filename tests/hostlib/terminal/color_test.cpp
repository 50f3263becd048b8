/*
 * Checks when colour is used, which escape sequences are put round a text and which are taken out
 * again. InitColorSupport stores a decision for the whole process, and the colouring functions
 * follow it, while ColorsEnabled looks at the variable on each call. Tests of the sequences skip
 * the environment and set the stored decision through SetColorsForTesting.
 */
#include "hostlib/terminal/color.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "support/temp_dir.hpp"

namespace vantle::terminal {
namespace {

using corvel::testing::ScopedEnv;

class ColorTest : public ::testing::Test {
 protected:
  // The stored decision outlives a test, so it is switched off again for the next one.
  void TearDown() override { SetColorsForTesting(false); }
};

TEST_F(ColorTest, ColorsEnabledFollowsTheVariableThenTheTerminal) {
  InitColorSupport();  // records whether descriptor 1 is a terminal in this run
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  ASSERT_EQ(TerminalSupportsColors(), terminal);

  struct Case {
    std::optional<std::string> value;
    bool expected;
  };
  // Only the exact lower-case words decide. Other values, such as "TRUE" or "1", count like an
  // unset variable and leave the choice to the terminal.
  const Case cases[] = {
      {"false", false},   {"true", true},      {std::nullopt, terminal}, {"", terminal},
      {"TRUE", terminal}, {"False", terminal}, {"1", terminal},          {"0", terminal},
  };
  for (const Case& c : cases) {
    ScopedEnv env("VANTLE_COLOR", c.value);
    EXPECT_EQ(ColorsEnabled(), c.expected) << "VANTLE_COLOR=" << c.value.value_or("<unset>");
  }
}

TEST_F(ColorTest, InitColorSupportFixesTheDecisionForTheRun) {
  {
    ScopedEnv env("VANTLE_COLOR", "true");
    InitColorSupport();
  }
  {
    ScopedEnv env("VANTLE_COLOR", "false");
    // A later change of the variable has no effect until start-up runs again.
    EXPECT_EQ(Colorize("x", Red), "\x1b[0;31mx\x1b[0m");
  }
  ScopedEnv env("VANTLE_COLOR", "false");
  // Running the set-up again replaces the stored decision, so the variable now takes effect.
  InitColorSupport();
  EXPECT_EQ(Colorize("x", Red), "x");
}

TEST_F(ColorTest, ColouredTextWhenOn) {
  SetColorsForTesting(true);
  // The digit before the semicolon is 0 for normal and 1 for bold text; the closing sequence
  // resets both.
  EXPECT_EQ(Colorize("abc", Blue), "\x1b[0;34mabc\x1b[0m");
  EXPECT_EQ(ColorizeBold("abc", Blue), "\x1b[1;34mabc\x1b[0m");
  // An empty text still gets both sequences.
  EXPECT_EQ(Colorize("", Green), "\x1b[0;32m\x1b[0m");
  // The message goes in unchanged, even with sequences of its own.
  EXPECT_EQ(ColorizeBold("\x1b[0;31mx\x1b[0m", White), "\x1b[1;37m\x1b[0;31mx\x1b[0m\x1b[0m");

  EXPECT_EQ(HeaderColor("h"), "\x1b[1;38mh\x1b[0m");
  EXPECT_EQ(CommandColor("h"), "\x1b[1;33mh\x1b[0m");
  EXPECT_EQ(FailureColor("h"), "\x1b[1;31mh\x1b[0m");
  EXPECT_EQ(SuccessColor("h"), "\x1b[1;32mh\x1b[0m");
  EXPECT_EQ(PromptColor("h"), "\x1b[1;36mh\x1b[0m");
  EXPECT_EQ(TableContentHeaderColor("h"), "\x1b[1;36mh\x1b[0m");
  EXPECT_EQ(WarningColor("h"), "\x1b[1;35mh\x1b[0m");
}

TEST_F(ColorTest, PlainTextWhenOff) {
  SetColorsForTesting(false);
  EXPECT_EQ(Colorize("abc", Blue), "abc");
  EXPECT_EQ(ColorizeBold("abc", Cyan), "abc");
  EXPECT_EQ(Colorize("", Green), "");
  EXPECT_EQ(HeaderColor("100%"), "100%");
  EXPECT_EQ(WarningColor("w"), "w");
}

TEST_F(ColorTest, DecolorizeRemovesColourAndEraseSequences) {
  struct Case {
    std::string input;
    std::string expected;
  };
  // A match is ESC and a bracket, at most two numbers of one or two digits, then m, K or a bar. A
  // semicolon needs digits after it, so "\x1b[1;m" stays.
  const Case cases[] = {
      {"\x1b[1;38mabc\x1b[0m", "abc"},
      {"\x1b[0;34mabc\x1b[0m and \x1b[1;31mred\x1b[0m", "abc and red"},
      {"plain text", "plain text"},
      {"", ""},
      {"\x1b[m\x1b[K\x1b[|", ""},
      {"a\x1b[2Kb", "ab"},
      {"\x1b[12;34mx", "x"},
      // At most two parameters: a three-parameter sequence stays, only the reset goes.
      {"\x1b[38;5;196mx\x1b[0m", "\x1b[38;5;196mx"},
      // Three digits is no match at all.
      {"\x1b[123mx", "\x1b[123mx"},
      {"\x1b[1;mx", "\x1b[1;mx"},
      {"\x1b[12;345mx", "\x1b[12;345mx"},
      {"\x1b", "\x1b"},
      {"\x1b[", "\x1b["},
      {"[1;31mx", "[1;31mx"},
  };
  for (const Case& c : cases) {
    // Stripping must not depend on the colour setting, so each case runs with colours on and off.
    SetColorsForTesting(true);
    EXPECT_EQ(Decolorize(c.input), c.expected);
    SetColorsForTesting(false);
    EXPECT_EQ(Decolorize(c.input), c.expected);
  }
}

}  // namespace
}  // namespace vantle::terminal
