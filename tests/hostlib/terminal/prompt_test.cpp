/*
 * Checks the question and answer dialogue of the terminal UI: a test loads the answers, calls an
 * asking method, then compares the result and the exact bytes written. The fixture keeps one UI
 * over two string streams, and output gathers there until a test empties it. Input goes in through
 * WithInput, which replaces whatever was left from the call before. QuestionFor and Convert build
 * a Prompt on streams of their own instead, the first to look at the question text alone, the
 * second to look at the conversion of one answer alone.
 */
#include "hostlib/terminal/prompt.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "hostlib/i18n/host_catalogue.hpp"
#include "hostlib/terminal/color.hpp"
#include "hostlib/terminal/prompt_errors.hpp"
#include "hostlib/terminal/ui.hpp"

namespace vantle::terminal {
namespace {

class PromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The assertion keeps the test body from running when the translations cannot be loaded, as
    // the texts compared below would then mean little.
    ASSERT_TRUE(i18n::InitHostTranslations());
    SetColorsForTesting(false);
  }
  // The colour switch belongs to the whole program, not to this fixture, so a test that turned it
  // on must not leave it on for the next one.
  void TearDown() override { SetColorsForTesting(false); }

  // A UI whose input is `answers`, piped.
  UI& WithInput(const std::string& answers) {
    in.str(answers);
    // A question that read to the end of the input leaves the end-of-file flag set. Without
    // clearing it, the next read would fail at once although new text is there.
    in.clear();
    return *ui;
  }

  // Both streams are declared before the UI because it is built from them: members are initialised
  // in this order and destroyed in the reverse one.
  std::istringstream in;
  std::ostringstream out;
  std::unique_ptr<UI> ui = NewUI(in, out);
};

// Calls pass three bare booleans, so their order matters: Options(false, true, true) is an
// optional answer, the default not shown, and no second question.
PromptOptions Options(bool required, bool hideDefault, bool noLoop) {
  PromptOptions options;
  options.Required = required;
  options.HideDefault = hideDefault;
  options.NoLoop = noLoop;
  return options;
}

// Piped text is not echoed by a terminal, so the prompt itself writes the answer after the marker,
// which keeps the output readable as a dialogue.
TEST_F(PromptTest, AskShowsThePipedAnswerAndReturnsIt) {
  EXPECT_EQ(WithInput("abc\n").Ask("Name?"), "abc");
  EXPECT_EQ(out.str(), "Name?> abc\n");
}

// The colour covers the ">" alone; the question before it and the answer after it stay plain.
TEST_F(PromptTest, MarkerInThePromptColour) {
  SetColorsForTesting(true);
  EXPECT_EQ(WithInput("abc\n").Ask("Name?"), "abc");
  EXPECT_EQ(out.str(), "Name?\x1b[1;36m>\x1b[0m abc\n");
}

// Ask returns nothing but a string, so the end of input and a dropped last line both look like an
// empty answer to the caller.
TEST_F(PromptTest, AnswerReading) {
  struct Case {
    std::string input;
    std::string answer;
  };
  const Case cases[] = {
      {"", ""},                               // end of input
      {"abc", ""},                            // a last line without its line feed is dropped
      {"  abc \t\r\n", "abc"},                // white space and the carriage return go
      {"\u00a0abc\u3000\n", "abc"},           // Unicode spaces too
      {"é à\n", "é à"},                       // other bytes stay as typed
      {"first\nsecond\n", "first"},
  };
  for (const Case& c : cases) {
    out.str("");
    EXPECT_EQ(WithInput(c.input).Ask("Q"), c.answer) << c.input;
  }
}

TEST_F(PromptTest, QuestionIsWrittenUnchanged) {
  // Ask formats its text once, so a percent sign that arrives inside a value is not read as a
  // format again.
  WithInput("x\n").Ask("%s", "100% sure?");
  EXPECT_EQ(out.str(), "100% sure?> x\n");
  out.str("");
  std::string dest;
  // Prompt takes its message as plain text: the "%d" in it is written as it stands, although no
  // value is given for it.
  ASSERT_TRUE(WithInput("y\n").Prompt("50%d off?", Options(false, true, true)).Resolve(dest));
  EXPECT_EQ(out.str(), "50%d off?> y\n");
}

// An answer that is neither yes nor no falls back to the default: "maybe", an empty line and the
// end of input give false from Confirm and true from ConfirmWithDefault(true).
TEST_F(PromptTest, ConfirmDoesNotAskAgain) {
  struct Case {
    std::string input;
    bool withDefaultFalse;
    bool withDefaultTrue;
  };
  const Case cases[] = {
      {"YES\n", true, true}, {"y\n", true, true},      {"No\n", false, false}, {"n\n", false, false},
      {"maybe\n", false, true}, {"\n", false, true}, {"", false, true},
  };
  for (const Case& c : cases) {
    out.str("");
    EXPECT_EQ(WithInput(c.input).Confirm("Continue?"), c.withDefaultFalse) << c.input;
    EXPECT_EQ(out.str().find("Please"), std::string::npos) << "no hint without a second question";
    // The same input is loaded a second time because the call to Confirm has used it up.
    EXPECT_EQ(WithInput(c.input).ConfirmWithDefault(true, "Continue?"), c.withDefaultTrue) << c.input;
  }
}

TEST_F(PromptTest, AskForPasswordFromAPipeDoesNotShowTheAnswer) {
  EXPECT_EQ(WithInput("s3cret\n").AskForPassword("Password for %s", "me"), "s3cret");
  // The line break is still written in place of the answer, so that later output starts on a line
  // of its own.
  EXPECT_EQ(out.str(), "Password for me> \n");
}

TEST_F(PromptTest, SelectOneReturnsTheIndexOfTheChosenEntry) {
  // Entries are numbered from 1 on screen but the result counts from 0, so the answer "2" gives 1.
  EXPECT_EQ(WithInput("2\n").SelectOne({"a", "b", "c"}, "Pick %s", "one"), 1);
  EXPECT_EQ(out.str(), "Pick one\n1. a\n2. b\n3. c\nEnter a number> 2\n");
}

// Each bad answer is followed by "3", which ends the loop with index 2. Too large, not a number,
// zero and negative all lead to the same hint, and the whole list is written again with the
// question.
TEST_F(PromptTest, SelectOneAsksAgainWithTheRangeHint) {
  const std::string question = "Pick\n1. a\n2. b\n3. c\nEnter a number> ";
  for (const std::string bad : {"4", "x", "0", "-1"}) {
    out.str("");
    EXPECT_EQ(WithInput(bad + "\n3\n").SelectOne({"a", "b", "c"}, "Pick"), 2) << bad;
    EXPECT_EQ(out.str(), question + bad + "\nPlease enter a number between 1 to 3.\n" + question + "3\n");
  }
  SetColorsForTesting(true);
  out.str("");
  EXPECT_EQ(WithInput("9\n1\n").SelectOne({"a"}, "Pick"), 0);
  // Only the hint is searched for, since the output also holds two coloured markers. With a single
  // entry the range reads "1 to 1".
  EXPECT_NE(out.str().find("\x1b[1;31mPlease enter a number between 1 to 1.\x1b[0m\n"), std::string::npos);
}

// The result -1 means that nothing was chosen, either by an empty answer or by the end of input.
// It cannot be mistaken for an entry, as those start at 0. A plus sign is accepted: "+2" is the
// second entry, index 1.
TEST_F(PromptTest, SelectOneWithoutAChoice) {
  EXPECT_EQ(WithInput("").SelectOne({"a", "b"}, "Pick"), -1);
  EXPECT_EQ(WithInput("\n").SelectOne({"a", "b"}, "Pick"), -1);
  EXPECT_EQ(WithInput("+2\n").SelectOne({"a", "b"}, "Pick"), 1);
}

// The number in brackets is the place of the destination's present value in the list. A value that
// is not in the list leaves the brackets empty, and a hidden default or a required answer leaves
// them out altogether.
TEST_F(PromptTest, ChoiceQuestionShowsTheCurrentChoice) {
  struct Case {
    std::string current;
    PromptOptions options;
    std::string ending;
  };
  const Case cases[] = {
      {"b", Options(false, false, true), "Enter a number (2)> "},
      {"a", Options(false, false, true), "Enter a number (3)> "},  // the last equal choice
      {"z", Options(false, false, true), "Enter a number ()> "},
      {"b", Options(false, true, true), "Enter a number> "},
      {"b", Options(true, false, true), "Enter a number> "},
  };
  for (const Case& c : cases) {
    out.str("");
    std::string dest = c.current;
    // With no input Resolve fails right after writing the question, so the output ends at the
    // marker and the destination must still hold its old value.
    EXPECT_FALSE(WithInput("").ChoicesPrompt("Pick", {"a", "b", "a"}, c.options).Resolve(dest));
    EXPECT_EQ(out.str(), "Pick\n1. a\n2. b\n3. a\n" + c.ending) << c.current;
    EXPECT_EQ(dest, c.current);
  }
}

// Without a loop the first bad answer comes back as the error, and no hint is needed. In a list of
// two, "3" is just above the range and "0" just below it. The end of input is an error even when
// the answer is optional.
TEST_F(PromptTest, ChoiceErrorsWithNoLoop) {
  struct Case {
    std::string input;
    bool required;
    std::string error;
  };
  const Case cases[] = {
      {"x\n", false, ErrInputNotNumber.message},
      {"3\n", false, ErrInputOutOfRange.message},
      {"0\n", false, ErrInputOutOfRange.message},
      {"\n", true, ErrInputEmpty.message},
      {"", false, "EOF"},
  };
  for (const Case& c : cases) {
    std::string dest = "a";
    const auto result =
        WithInput(c.input).ChoicesPrompt("Pick", {"a", "b"}, Options(c.required, false, true)).Resolve(dest);
    ASSERT_FALSE(result) << c.input;
    EXPECT_EQ(result.error().message, c.error);
    EXPECT_EQ(dest, "a");
  }
  std::string dest = "a";
  // The same empty line that fails when an answer is required succeeds here and keeps the current
  // choice.
  EXPECT_TRUE(WithInput("\n").ChoicesPrompt("Pick", {"a", "b"}, Options(false, false, true)).Resolve(dest));
  EXPECT_EQ(dest, "a");
}

// The destination's type is checked before the question goes out, so a wrong type writes nothing.
TEST_F(PromptTest, ChoicesNeedATextDestination) {
  int number = 1;
  const auto result = WithInput("1\n").ChoicesPrompt("Pick", {"a"}).Resolve(number);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "Pick (unsupported destination type: *int)");
  EXPECT_EQ(out.str(), "");
  // A DynamicValue is refused even while it holds a string: what counts here is the type of the
  // destination, not of its content.
  DynamicValue dynamic = std::string("a");
  EXPECT_EQ(WithInput("1\n").ChoicesPrompt("Pick", {"a"}).Resolve(dynamic).error().message,
            "Pick (unsupported destination type: *interface {})");
}

// The question a single-value prompt writes for a destination of the given start value.
template <class T>
std::string QuestionFor(T start, PromptOptions options) {
  // This stream stays empty, so Resolve fails at the end of input once the question is written.
  // That failure is expected, and its result is dropped on purpose.
  std::istringstream in;
  std::ostringstream out;
  Prompt prompt("Q", {}, options, in, out);
  (void)prompt.Resolve(start);
  return out.str();
}

// For yes or no, the capital letter marks the default: false gives [y/N] and true gives [Y/n]. A
// required answer has no default, so both letters are small; other types then lose their brackets.
TEST_F(PromptTest, SingleValueQuestionShowsTheDefault) {
  const PromptOptions plain = Options(false, false, true);
  const PromptOptions required = Options(true, false, true);
  const PromptOptions hidden = Options(false, true, true);
  EXPECT_EQ(QuestionFor(false, plain), "Q [y/N]> ");
  EXPECT_EQ(QuestionFor(true, plain), "Q [Y/n]> ");
  EXPECT_EQ(QuestionFor(true, required), "Q [y/n]> ");
  EXPECT_EQ(QuestionFor(true, hidden), "Q> ");
  EXPECT_EQ(QuestionFor(5, plain), "Q (5)> ");
  EXPECT_EQ(QuestionFor(5, required), "Q> ");
  // An 8-bit integer must appear as the number 200, not as the character with that code.
  EXPECT_EQ(QuestionFor(std::uint8_t{200}, plain), "Q (200)> ");
  EXPECT_EQ(QuestionFor(1.5, plain), "Q (1.5)> ");
  EXPECT_EQ(QuestionFor(std::string(), plain), "Q ()> ");
  EXPECT_EQ(QuestionFor(std::string("50%"), plain), "Q (50%)> ");
  EXPECT_EQ(QuestionFor(std::string("x"), hidden), "Q> ");
  // A DynamicValue is shown in the way of the value it holds, here a boolean and then a number.
  EXPECT_EQ(QuestionFor(DynamicValue(true), plain), "Q [Y/n]> ");
  EXPECT_EQ(QuestionFor(DynamicValue(std::int64_t{7}), plain), "Q (7)> ");
}

// Each input holds a bad line and then a good one. As the loop is allowed, the expected text is
// question, bad answer, hint for the type, and the same question again.
TEST_F(PromptTest, BadAnswersAreAskedAgainWithAHint) {
  {
    int dest = 0;
    ASSERT_TRUE(WithInput("abc\n12\n").Prompt("N").Resolve(dest));
    EXPECT_EQ(dest, 12);
    EXPECT_EQ(out.str(), "N (0)> abc\nPlease enter a valid number.\nN (0)> 12\n");
  }
  out.str("");
  double real = 0;
  ASSERT_TRUE(WithInput("x\n1\n").Prompt("F").Resolve(real));
  EXPECT_EQ(out.str(), "F (0)> x\nPlease enter a valid floating number.\nF (0)> 1\n");

  out.str("");
  bool yes = false;
  ASSERT_TRUE(WithInput("maybe\nyes\n").Prompt("B").Resolve(yes));
  EXPECT_TRUE(yes);
  EXPECT_EQ(out.str(), "B [y/N]> maybe\nPlease enter 'y', 'n', 'yes' or 'no'.\nB [y/N]> yes\n");

  out.str("");
  std::string text;
  // For a required text, the empty line is itself the bad answer and has its own hint. An optional
  // one would have kept the default and asked only once.
  ASSERT_TRUE(WithInput("\nvalue\n").Prompt("S", Options(true, false, false)).Resolve(text));
  EXPECT_EQ(text, "value");
  EXPECT_EQ(out.str(), "S> \nPlease enter value.\nS> value\n");
}

// The hint and the marker have different colours, and the hint's line break comes after the colour
// is reset.
TEST_F(PromptTest, HintInTheFailureColour) {
  SetColorsForTesting(true);
  int dest = 0;
  ASSERT_TRUE(WithInput("x\n1\n").Prompt("N", Options(false, true, false)).Resolve(dest));
  EXPECT_EQ(out.str(),
            "N\x1b[1;36m>\x1b[0m x\n\x1b[1;31mPlease enter a valid number.\x1b[0m\nN\x1b[1;36m>\x1b[0m 1\n");
}

TEST_F(PromptTest, ValidateFuncChecksNonEmptyAnswersBeforeConversion) {
  // Records what the validator is called with, to show which answers reach it.
  std::vector<std::string> seen;
  PromptOptions options;
  options.ValidateFunc = [&](const std::string& answer) -> Status {
    seen.push_back(answer);
    if (answer.size() < 3) return Fail("too short: " + answer);
    return {};
  };
  std::string dest = "start";
  // "ab" has two characters and is refused with the validator's own text as the hint. The empty
  // second line ends the dialogue without reaching the validator, so only "ab" is recorded.
  ASSERT_TRUE(WithInput("ab\n\n").Prompt("Name", options).Resolve(dest));
  EXPECT_EQ(dest, "start");  // the empty answer keeps the default
  EXPECT_EQ(out.str(), "Name (start)> ab\ntoo short: ab\nName (start)> \n");
  EXPECT_EQ(seen, std::vector<std::string>{"ab"});

  options.NoLoop = true;
  int number = 0;
  // "12" would convert to a number, but the validator sees the text first and refuses it, so the
  // destination stays 0.
  const auto refused = WithInput("12\n").Prompt("N", options).Resolve(number);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "too short: 12");
  EXPECT_EQ(number, 0);
}

// "x" makes the prompt ask again, and then there is no more input. The loop must end with an error
// there, or it would ask forever.
TEST_F(PromptTest, EndOfInputEndsTheLoop) {
  int dest = 3;
  const auto result = WithInput("x\n").Prompt("N").Resolve(dest);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "EOF");
  EXPECT_EQ(dest, 3);
}

// Resolves one piped answer into a destination starting at `start`, without
// asking again; the destination's final value or the error's text.
template <class T>
std::pair<T, std::string> Convert(T start, const std::string& answer) {
  // The line feed is needed because a last line without one is dropped, which would turn every
  // answer into the end of input.
  std::istringstream in(answer + "\n");
  std::ostringstream out;
  Prompt prompt("Q", {}, Options(false, true, true), in, out);
  const auto result = prompt.Resolve(start);
  // Resolve has worked on this local copy, so it now holds the new value or, after a failure, the
  // old one. An empty error text means success.
  return {start, result ? "" : result.error().message};
}

TEST(PromptConversionTest, Integers) {
  const std::string notNumber = ErrInputNotNumber.message;
  EXPECT_EQ(Convert(std::int64_t{0}, "42"), std::make_pair(std::int64_t{42}, std::string()));
  EXPECT_EQ(Convert(std::int64_t{0}, "-7"), std::make_pair(std::int64_t{-7}, std::string()));
  EXPECT_EQ(Convert(std::int64_t{0}, "+5"), std::make_pair(std::int64_t{5}, std::string()));
  EXPECT_EQ(Convert(std::int64_t{0}, "007"), std::make_pair(std::int64_t{7}, std::string()));
  // This is one more than the largest signed 64-bit number. The refused cases start from 1 so that
  // a value wrongly set to 0 would be noticed.
  EXPECT_EQ(Convert(std::int64_t{1}, "9223372036854775808"), std::make_pair(std::int64_t{1}, notNumber));
  EXPECT_EQ(Convert(std::int64_t{1}, "1.5"), std::make_pair(std::int64_t{1}, notNumber));
  EXPECT_EQ(Convert(std::int64_t{1}, "0x10"), std::make_pair(std::int64_t{1}, notNumber));
  EXPECT_EQ(Convert(std::int64_t{1}, "1_000"), std::make_pair(std::int64_t{1}, notNumber));
  EXPECT_EQ(Convert(std::int64_t{1}, "+-1"), std::make_pair(std::int64_t{1}, notNumber));
  EXPECT_EQ(Convert(std::int64_t{1}, " "), std::make_pair(std::int64_t{1}, std::string()));  // empty: kept
  // A number the destination cannot hold is refused, not cut to its width.
  EXPECT_EQ(Convert(std::int8_t{0}, "-128"), std::make_pair(std::int8_t{-128}, std::string()));
  // 128 is one above the largest 8-bit signed number, while -128 is exactly the smallest.
  EXPECT_EQ(Convert(std::int8_t{0}, "128"), std::make_pair(std::int8_t{0}, notNumber));
  EXPECT_EQ(Convert(short{0}, "40000"), std::make_pair(short{0}, notNumber));

  EXPECT_EQ(Convert(std::uint64_t{0}, "18446744073709551615"),
            std::make_pair(std::uint64_t{18446744073709551615ULL}, std::string()));
  EXPECT_EQ(Convert(std::uint64_t{0}, "-1"), std::make_pair(std::uint64_t{0}, notNumber));
  // An unsigned destination takes no sign at all, not even a plus, although a signed one accepts
  // "+5".
  EXPECT_EQ(Convert(std::uint64_t{0}, "+1"), std::make_pair(std::uint64_t{0}, notNumber));
  EXPECT_EQ(Convert(std::uint8_t{0}, "255"), std::make_pair(std::uint8_t{255}, std::string()));
  EXPECT_EQ(Convert(std::uint8_t{0}, "256"), std::make_pair(std::uint8_t{0}, notNumber));
}

// Refused answers expect 9, the start value given to Convert. Too small a number becomes 0 and is
// accepted, but one too large is refused. A hexadecimal number needs its exponent: "0x1p-2" is 1
// times 2 to the power -2, so 0.25, while "0x10" is refused.
TEST(PromptConversionTest, FloatingPointNumbers) {
  const std::string notFloat = ErrInputNotFloatNumber.message;
  struct Case {
    std::string answer;
    double value;
    bool ok;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"1.5", 1.5, true},   {"-2e3", -2000, true}, {".5", 0.5, true},       {"5.", 5, true},
      {"+1E2", 100, true},  {"inf", inf, true},    {"-Infinity", -inf, true}, {"0x1p-2", 0.25, true},
      {"1e-400", 0, true},  {"1e400", 9, false},   {"abc", 9, false},      {"1.5.2", 9, false},
      {"0x10", 9, false},   {"1e", 9, false},      {"e5", 9, false},       {"--1", 9, false},
      {"1,5", 9, false},    {"nan(1)", 9, false},
  };
  for (const Case& c : cases) {
    const auto [value, error] = Convert(9.0, c.answer);
    EXPECT_EQ(value, c.value) << c.answer;
    EXPECT_EQ(error, c.ok ? "" : notFloat) << c.answer;
  }
  // NaN is not equal to itself, so it cannot be a row of the table above, which compares values.
  EXPECT_TRUE(std::isnan(Convert(0.0, "NaN").first));

  EXPECT_EQ(Convert(0.0f, "0.25"), std::make_pair(0.25f, std::string()));
  // Beyond a 32-bit number's range: refused rather than made infinite.
  EXPECT_EQ(Convert(1.0f, "1e39"), std::make_pair(1.0f, notFloat));
}

// Yes answers start from false and no answers from true, so a conversion that left the destination
// alone would fail. Words such as "true" and "1" are not taken as yes.
TEST(PromptConversionTest, YesNoAndText) {
  const std::string notBool = ErrInputNotBool.message;
  for (const std::string yes : {"y", "Y", "yes", "YES", "Yes"}) EXPECT_EQ(Convert(false, yes), std::make_pair(true, std::string()));
  for (const std::string no : {"n", "N", "no", "NO"}) EXPECT_EQ(Convert(true, no), std::make_pair(false, std::string()));
  for (const std::string bad : {"true", "1", "yep", "o"}) EXPECT_EQ(Convert(true, bad), std::make_pair(true, notBool));
  EXPECT_EQ(Convert(std::string("old"), "new text"), std::make_pair(std::string("new text"), std::string()));
}

// The same answer "12" becomes a number or a text, depending on what the destination holds at the
// start. A failed conversion leaves the held value as it was.
TEST(PromptConversionTest, DynamicValueKeepsTheTypeItHolds) {
  auto [number, error] = Convert(DynamicValue(std::int32_t{1}), "12");
  EXPECT_EQ(error, "");
  EXPECT_EQ(number, DynamicValue(std::int32_t{12}));

  auto [text, textError] = Convert(DynamicValue(std::string("a")), "12");
  EXPECT_EQ(textError, "");
  EXPECT_EQ(text, DynamicValue(std::string("12")));

  auto [real, realError] = Convert(DynamicValue(2.5), "abc");
  EXPECT_EQ(realError, ErrInputNotFloatNumber.message);
  EXPECT_EQ(real, DynamicValue(2.5));

  auto [yes, yesError] = Convert(DynamicValue(false), "yes");
  EXPECT_EQ(yesError, "");
  EXPECT_EQ(yes, DynamicValue(true));
}

}  // namespace
}  // namespace vantle::terminal
