/*
 * Runs a small command-line application with two commands and checks argument parsing, help texts
 * and exits. Run puts a program name in front of the arguments, the application picks the command,
 * and that command's action copies what its Context reports into seen_. A test then reads seen_ to
 * learn whether an action ran and with what values, and the two string streams to learn what was
 * printed. The streams and seen_ keep their content from one run to the next, so loops over
 * several lines reset whatever an earlier line could have filled.
 */
#include "hostlib/cli/application.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "hostlib/cli/context.hpp"
#include "hostlib/common/exit_request.hpp"

namespace vantle::cli {
namespace {

using Args = std::vector<std::string>;

// unknownIsSet starts as true although the test expects false, so a default left in place cannot
// pass for a real answer.
struct Seen {
  Args args;
  bool f = false;
  bool go = false;
  bool fIsSet = false;
  bool unknownIsSet = true;
  std::string output = {};
};

class ApplicationTest : public ::testing::Test {
 protected:
  // Both actions capture this and write into the fixture's own seen_, so the application must not
  // run after the fixture is gone.
  ApplicationTest() {
    app_.Name = "vantle tool";
    app_.Version = "1.2.3";
    app_.Writer = &out_;
    app_.ErrWriter = &err_;
    Command generate;
    generate.Name = "generate";
    generate.Usage = "vantle sdk generate SOURCE NAME";
    // The line break, tab and blank separate two layouts: the command's own help keeps two lines,
    // the application's command list joins them into one.
    generate.Description = "Makes a thing\n\t over two lines";
    generate.Flags = {BoolFlag{"f", "from a file"}, BoolFlag{"go", " "}, StringFlag{"output", "where to", "."}};
    generate.Action = [this](Context& c) {
      seen_ = Seen{c.Args(), c.Bool("f"), c.Bool("go"), c.IsSet("f"), c.IsSet("nope"), c.String("output")};
    };
    Command list;
    list.Name = "list";
    list.Description = "Lists things";
    list.Action = [this](Context& c) { seen_ = Seen{.args = c.Args()}; };
    app_.Commands = {generate, list};
  }

  // Takes a copy because the program name is inserted at index 0: {"list", "a"} reaches the
  // application as {"tool", "list", "a"}.
  Status Run(Args args) {
    args.insert(args.begin(), "tool");
    return app_.Run(args);
  }

  Application app_;
  std::ostringstream out_;
  std::ostringstream err_;
  std::optional<Seen> seen_;
};

TEST_F(ApplicationTest, FlagsMayComeBeforeOrAfterThePositionalArguments) {
  for (const Args& line : {Args{"generate", "spec.yaml", "MyApi", "-f", "--go"},
                           Args{"generate", "-f", "--go", "spec.yaml", "MyApi"}}) {
    // Without the reset the second line could pass on the record left by the first, even if its
    // own action did not run.
    seen_.reset();
    ASSERT_TRUE(Run(line));
    ASSERT_TRUE(seen_);
    EXPECT_EQ(seen_->args, (Args{"spec.yaml", "MyApi"}));
    EXPECT_TRUE(seen_->f);
    EXPECT_TRUE(seen_->go);
    EXPECT_TRUE(seen_->fIsSet);
    EXPECT_FALSE(seen_->unknownIsSet);
    EXPECT_EQ(seen_->output, ".");  // the default of an absent text flag
  }
  EXPECT_EQ(out_.str(), "");
}

TEST_F(ApplicationTest, APositionalArgumentBetweenFlagsEndsFlagParsing) {
  // The flags already start right after the command, so nothing is moved: -f is read, spec.yaml
  // ends the flags, and --go stays behind as an ordinary argument.
  ASSERT_TRUE(Run({"generate", "-f", "spec.yaml", "--go", "MyApi"}));
  ASSERT_TRUE(seen_);
  EXPECT_TRUE(seen_->f);
  EXPECT_FALSE(seen_->go);
  EXPECT_EQ(seen_->args, (Args{"spec.yaml", "--go", "MyApi"}));
}

TEST_F(ApplicationTest, AFlagErrorPrintsTheReasonAndTheCommandHelpWithoutRunning) {
  struct Case {
    Args line;
    std::string reason;
  };
  for (const Case& c : {Case{{"generate", "spec.yaml", "--bogus"}, "flag provided but not defined: -bogus"},
                        Case{{"generate", "-f", "--output"}, "flag needs an argument: -output"}}) {
    out_.str("");
    EXPECT_FALSE(Run(c.line));
    EXPECT_FALSE(seen_);
    const std::string out = out_.str();
    // rfind with start position 0 can match only at index 0, which makes this a test of the
    // beginning. Usage errors are expected on Writer, not on ErrWriter.
    EXPECT_EQ(out.rfind("Incorrect Usage: " + c.reason + "\n\nNAME:\n   generate - Makes a thing\n", 0), 0u) << out;
    EXPECT_NE(out.find("   --output value  where to\n"), std::string::npos) << out;
  }
}

TEST_F(ApplicationTest, TheHelpFlagShowsTheCommandHelpInsteadOfRunningIt) {
  for (const Args& line : {Args{"generate", "--help"}, Args{"generate", "x", "-h"}, Args{"help", "generate"}}) {
    out_.str("");
    ASSERT_TRUE(Run(line));
    EXPECT_FALSE(seen_);
    EXPECT_EQ(out_.str(),
              "NAME:\n   generate - Makes a thing\n   over two lines\n\n"
              "USAGE:\n   vantle sdk generate SOURCE NAME\n\n"
              "OPTIONS:\n"
              "   -f              from a file\n"
              "   --go            \n"
              "   --output value  where to\n")
        << ::testing::PrintToString(line);
  }
}

TEST_F(ApplicationTest, UsesTheCommandHelpTemplateThatIsSet) {
  // The template's result still goes through column alignment: "[list]" is 6 wide, plus 2 of
  // padding makes 8, so "x" is followed by 7 blanks.
  app_.CommandHelpTemplate = [](const Command& c) { return "[" + c.Name + "]\tcol\nx\ty\n"; };
  app_.ShowCommandHelp("list");
  EXPECT_EQ(out_.str(), "[list]  col\nx       y\n");
}

TEST_F(ApplicationTest, WithoutACommandShowsTheApplicationHelp) {
  for (const Args& line : {Args{}, Args{"--help"}, Args{"help"}}) {
    out_.str("");
    ASSERT_TRUE(Run(line));
    const std::string out = out_.str();
    // The fixture sets no usage text for the application, so its default wording appears after the
    // name.
    EXPECT_EQ(out.rfind("NAME:\n   vantle tool - A new cli application\n", 0), 0u) << out;
    EXPECT_NE(out.find("VERSION:\n   1.2.3\n"), std::string::npos) << out;
    // The help entry is added by the application itself. The widest name, generate, has 8
    // characters, so the descriptions start 10 characters after the names do.
    EXPECT_NE(out.find("   generate  Makes a thing over two lines\n"
                       "   list      Lists things\n"
                       "   help, h   Shows a list of commands or help for one command\n"),
              std::string::npos)
        << out;
  }
  EXPECT_FALSE(seen_);
}

TEST_F(ApplicationTest, VersionFlagPrintsNameAndVersion) {
  ASSERT_TRUE(Run({"--version"}));
  EXPECT_EQ(out_.str(), "vantle tool version 1.2.3\n");
}

TEST_F(ApplicationTest, AnUnknownCommandEndsWithStatusThree) {
  for (const Args& line : {Args{"bogus", "-f"}, Args{"help", "bogus"}}) {
    err_.str("");
    out_.str("");
    // The exit arrives as an exception, so the failure after Run is reached only if nothing was
    // thrown.
    try {
      (void)Run(line);
      ADD_FAILURE() << "no exit for " << ::testing::PrintToString(line);
    } catch (const ExitRequest& exit) {
      // The message has already gone to the error stream, so the exception carries the status with
      // an empty text.
      EXPECT_EQ(exit.status, 3);
      EXPECT_EQ(exit.text, "");
    }
    EXPECT_EQ(err_.str(), "No help topic for 'bogus'\n");
    EXPECT_EQ(out_.str(), "");
  }
}

TEST_F(ApplicationTest, ApplicationFlagsStopAtTheCommandName) {
  ASSERT_TRUE(Run({"list", "--", "a"}));
  ASSERT_TRUE(seen_);
  EXPECT_EQ(seen_->args, (Args{"a"}));

  EXPECT_FALSE(Run({"--bogus"}));
  // out_ was not cleared after the first run, so a match at index 0 also shows that running list
  // printed nothing.
  EXPECT_EQ(out_.str().rfind("Incorrect Usage: flag provided but not defined: -bogus\n\nNAME:\n", 0), 0u);
}

}  // namespace
}  // namespace vantle::cli
