/*
 * Checks the two steps that turn a command's arguments into flag values and positional arguments.
 * ReorderArgs brings flags to the front without being told which flags exist, so it cannot tell a
 * flag's value from a positional argument. ParseFlags knows the declared flags, reads them up to
 * the first argument that is not one, and hands back the rest in order.
 */
#include "hostlib/cli/flag_parser.hpp"

#include <gtest/gtest.h>

namespace vantle::cli {
namespace {

using Args = std::vector<std::string>;

TEST(ReorderArgs, MovesFlagsBeforePositionalArguments) {
  struct Case {
    Args in;
    Args out;
  };
  // In {"a", "-f", "b", "--go"} the first flag is at index 1, so "-f b --go" moves ahead of "a"
  // unchanged inside. Parsing that result would still stop at "b" and not reach --go.
  const Case cases[] = {
      {{"spec.yaml", "MyApi", "-f", "--go"}, {"-f", "--go", "spec.yaml", "MyApi"}},
      {{"-f", "--go", "spec.yaml", "MyApi"}, {"-f", "--go", "spec.yaml", "MyApi"}},
      // Only the block from the first flag moves, as a whole.
      {{"-f", "spec.yaml", "--go", "MyApi"}, {"-f", "spec.yaml", "--go", "MyApi"}},
      {{"a", "-f", "b", "--go"}, {"-f", "b", "--go", "a"}},
      // A lone "-" is not a flag.
      {{"a", "-", "b"}, {"a", "-", "b"}},
      // Everything from "--" on stays at the end.
      {{"a", "-f", "--", "-x", "b"}, {"-f", "a", "--", "-x", "b"}},
      {{"a", "--", "-f"}, {"a", "--", "-f"}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReorderArgs(c.in), c.out) << ::testing::PrintToString(c.in);
}

class ParseFlagsTest : public ::testing::Test {
 protected:
  // output has an empty default, so lines that do not set it expect "". help carries the alias h
  // for the test of main names.
  std::vector<Flag> flags_{BoolFlag{"f", "file"}, BoolFlag{"go", " "},
                           StringFlag{"output", "dir", "", {}}, BoolFlag{"help", "", {"h"}}};
};

TEST_F(ParseFlagsTest, AcceptsGoFlagForms) {
  struct Case {
    Args in;
    std::string output;
    bool go;
    Args positional;
  };
  const Case cases[] = {
      {{"-output=out", "x"}, "out", false, {"x"}},
      {{"--output=out"}, "out", false, {}},
      {{"-output", "out", "--go"}, "out", true, {}},
      {{"--output", "-f"}, "-f", false, {}},  // the next argument is the value, dash or not
      {{"-output="}, "", false, {}},
      {{"-go=false", "x"}, "", false, {"x"}},
      {{"--go=T"}, "", true, {}},
      {{"-f", "x", "--go"}, "", false, {"x", "--go"}},  // parsing stops at the first non-flag
      {{"-f", "--", "--go"}, "", false, {"--go"}},      // "--" ends the flags and is dropped
      {{"-", "--go"}, "", false, {"-", "--go"}},
  };
  for (const Case& c : cases) {
    auto parsed = ParseFlags(flags_, c.in);
    ASSERT_TRUE(parsed) << ::testing::PrintToString(c.in) << ": " << parsed.error().message;
    EXPECT_EQ(parsed->values["output"], c.output) << ::testing::PrintToString(c.in);
    // Values are kept as text, and a boolean flag that was not written reads "false" rather than
    // empty.
    EXPECT_EQ(parsed->values["go"], c.go ? "true" : "false") << ::testing::PrintToString(c.in);
    EXPECT_EQ(parsed->args, c.positional) << ::testing::PrintToString(c.in);
  }
}

TEST_F(ParseFlagsTest, RecordsWhichFlagsWereWrittenUnderTheirMainName) {
  auto parsed = ParseFlags(flags_, {"-h", "--go=false"});
  ASSERT_TRUE(parsed);
  // -h is recorded as help, and --go=false counts as written although its value is false. f was
  // not written, so it is missing here yet still has a value.
  EXPECT_EQ(parsed->present, (std::set<std::string, std::less<>>{"help", "go"}));
  EXPECT_EQ(parsed->values["help"], "true");
  EXPECT_EQ(parsed->values["f"], "false");
}

TEST_F(ParseFlagsTest, RejectsWhatTheFlagsDoNotAllow) {
  struct Case {
    Args in;
    std::string error;
  };
  // Messages about a flag's name show one dash however many were typed, so --bogus is reported as
  // -bogus. Syntax errors quote the argument as it was given.
  const Case cases[] = {
      {{"--bogus"}, "flag provided but not defined: -bogus"},
      {{"-x=1"}, "flag provided but not defined: -x"},
      {{"--output"}, "flag needs an argument: -output"},
      {{"-go=maybe"}, "invalid boolean value \"maybe\" for -go: parse error"},
      {{"---f"}, "bad flag syntax: ---f"},
      {{"-=x"}, "bad flag syntax: -=x"},
  };
  for (const Case& c : cases) {
    auto parsed = ParseFlags(flags_, c.in);
    ASSERT_FALSE(parsed) << ::testing::PrintToString(c.in);
    EXPECT_EQ(parsed.error().message, c.error);
  }
}

}  // namespace
}  // namespace vantle::cli
