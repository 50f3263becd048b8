/*
 * Checks the shared steps a command goes through: the login check, the progress line, the two
 * failing exits and the recognition of a help word. The steps that need only a context or a UI are
 * called directly, while those that need a command line run inside a tiny application built by
 * RunDemo. An orderly end travels as a thrown ExitRequest, so the tests look at the status it
 * carries as well as at the printed text. Expected strings depend on the locale and on the colour
 * switch, both of which the fixture sets before each test.
 */
#include "corvel/commands/command_steps.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>

#include "corvel/capture_output.hpp"
#include "corvel/commands/fake_plugin_context.hpp"
#include "corvel/i18n/init.hpp"
#include "corvel/i18n/translate.hpp"
#include "hostlib/cli/application.hpp"
#include "hostlib/cli/context.hpp"
#include "hostlib/common/exit_request.hpp"
#include "hostlib/terminal/color.hpp"
#include "hostlib/terminal/ui.hpp"

namespace corvel::commands {
namespace {

using corvel::testing::CaptureOutput;
using corvel::testing::FakePluginContext;

// Plain form of the texts, valid only while colour is off; with colour on, the quoted commands are
// wrapped in escape codes.
constexpr const char* kTargetLine = "You must target an organization and a space. Use 'vt target -o ORG -s SPACE'";
constexpr const char* kNotLoggedInLine = "Not logged in. Use 'vt login' to log in.";

class CommandStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto english = i18n::LoadLocale("en_US");
    // The assertion stops the set-up here, since the next line dereferences the result.
    ASSERT_TRUE(english) << english.error().message;
    i18n::SetT(*english);
    vantle::terminal::SetColorsForTesting(false);
  }
  // Colour is a process-wide setting, so a test that turned it on must not leave it on for the
  // next one.
  void TearDown() override { vantle::terminal::SetColorsForTesting(false); }

  // Runs `action` as the action of a small command "demo" on `args`; returns
  // the exit status an orderly end carried, if any.
  std::optional<int> RunDemo(const std::vector<std::string>& args,
                             std::function<void(vantle::cli::Context&)> action) {
    vantle::cli::Application app;
    app.Name = "demo app";
    // A one-line help text keeps the expected output short: for this command it is "help of demo"
    // and a newline.
    app.CommandHelpTemplate = [](const vantle::cli::Command& c) { return "help of " + c.Name + "\n"; };
    app.Commands = {vantle::cli::Command{.Name = "demo", .Action = std::move(action)}};
    // The first word is the program name and the second selects the command, so args begin at the
    // third.
    std::vector<std::string> line{"demo app", "demo"};
    line.insert(line.end(), args.begin(), args.end());
    try {
      (void)app.Run(line);
    } catch (const vantle::ExitRequest& exit) {
      // The steps print their messages themselves; text left in the request would be a second
      // message for whoever handles it.
      EXPECT_EQ(exit.text, "");
      return exit.status;
    }
    // Reached only when the action came back without throwing, which sets "no exit" apart from an
    // exit with status 0.
    return std::nullopt;
  }
};

TEST_F(CommandStepsTest, LoginCheckSaysWhatIsMissing) {
  struct Case {
    std::string name;
    std::function<void(FakePluginContext&)> change;
    // The whole expected message, or nullopt when the check must pass.
    std::optional<std::string> error;
  };
  const std::vector<Case> cases = {
      {"complete", [](FakePluginContext&) {}, std::nullopt},
      {"not logged in", [](FakePluginContext& c) { c.loggedIn = false; },
       std::string(kNotLoggedInLine) + "\n" + kTargetLine},
      {"no space", [](FakePluginContext& c) { c.spaceGUID.clear(); }, std::string(kTargetLine)},
      {"no IAM token", [](FakePluginContext& c) { c.iamToken.clear(); }, std::string(kTargetLine)},
      {"no UAA token", [](FakePluginContext& c) { c.uaaToken.clear(); }, std::string(kTargetLine)},
      // The organisation is not checked on its own: a space stands for a full target.
      {"no organisation", [](FakePluginContext& c) { c.orgName.clear(); }, std::nullopt},
  };
  for (const Case& c : cases) {
    // A fresh context for each case, so that one case's change does not leak into the next.
    FakePluginContext context;
    c.change(context);
    const vantle::Status status = CheckLogin(context);
    if (!c.error) {
      EXPECT_TRUE(status) << c.name;
    } else {
      // Must be fatal, because the next line reads the error of the status.
      ASSERT_FALSE(status) << c.name;
      EXPECT_EQ(status.error().message, *c.error) << c.name;
    }
  }
}

TEST_F(CommandStepsTest, LoginCheckShowsTheCommandsInTheCommandColour) {
  vantle::terminal::SetColorsForTesting(true);
  FakePluginContext context;
  context.loggedIn = false;
  const vantle::Status status = CheckLogin(context);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message,
            "Not logged in. Use '\x1b[1;33mvt login\x1b[0m' to log in.\n"
            "You must target an organization and a space. Use '\x1b[1;33mvt target -o ORG -s SPACE\x1b[0m'");
}

TEST_F(CommandStepsTest, ProgressLineIsTheMessageAndDotsInTheHeaderColour) {
  {
    std::istringstream in;
    std::ostringstream out;
    const auto ui = vantle::terminal::NewUI(in, out);
    // The percent sign shows that the message is printed as it stands and not taken as a format
    // string.
    Progress(*ui, "Validating 100% of it");
    EXPECT_EQ(out.str(), "Validating 100% of it...\n");
  }
  vantle::terminal::SetColorsForTesting(true);
  std::istringstream in;
  std::ostringstream out;
  const auto ui = vantle::terminal::NewUI(in, out);
  // A single blank gives " ...", and the expected text has the blank and the dots inside the
  // colour codes but the newline after them.
  Progress(*ui, " ");
  EXPECT_EQ(out.str(), "\x1b[1;38m ...\x1b[0m\n");
}

TEST_F(CommandStepsTest, FailCommandPrintsTheMessageAndEndsWithStatusOne) {
  CaptureOutput out;
  const auto ui = vantle::terminal::NewStdUI();
  try {
    FailCommand(*ui, "it broke at 50%");
    // FailCommand has to leave by throwing; callers put no return after it.
    FAIL() << "FailCommand returned";
  } catch (const vantle::ExitRequest& exit) {
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.text, "");
  }
  EXPECT_EQ(out.str(), "FAILED\nit broke at 50%\n\n");
}

TEST_F(CommandStepsTest, OnlyALoneHelpWordInThreeSpellingsShowsTheHelp) {
  struct Case {
    std::vector<std::string> args;
    bool help;
  };
  // The match is on three exact spellings and not regardless of case, so "hElp" is an ordinary
  // argument.
  const Case cases[] = {
      {{"help"}, true},          {{"Help"}, true},          {{"HELP"}, true},
      {{"hElp"}, false},         {{"help", "extra"}, false}, {{}, false},
      {{"--", "help"}, true},  // what counts is the positional argument
  };
  for (const Case& c : cases) {
    CaptureOutput out;
    // Stays empty if BeginCommand throws, so it tells "never returned" from "returned an empty
    // list", as the case without arguments does.
    std::optional<std::vector<std::string>> returned;
    const std::optional<int> status =
        RunDemo(c.args, [&](vantle::cli::Context& context) { returned = BeginCommand(context); });
    if (c.help) {
      EXPECT_EQ(status, kExitSuccess) << ::testing::PrintToString(c.args);
      EXPECT_EQ(out.str(), "help of demo\n");
      EXPECT_FALSE(returned);
    } else {
      EXPECT_EQ(status, std::nullopt) << ::testing::PrintToString(c.args);
      EXPECT_EQ(out.str(), "");
      // Without a help request the positional arguments come back complete and in order.
      EXPECT_EQ(returned, c.args);
    }
  }
}

TEST_F(CommandStepsTest, FailWithUsagePrintsTheMessagesAndTheCommandHelp) {
  struct Case {
    std::vector<std::string> messages;
    std::string expected;
  };
  // Messages go one per line between the usage heading and the help; with none, the help follows
  // the heading directly.
  const Case cases[] = {
      {{}, "FAILED\nIncorrect Usage.\n\nhelp of demo\n"},
      {{"No platform flag provided", "50% done"},
       "FAILED\nIncorrect Usage.\n\nNo platform flag provided\n50% done\nhelp of demo\n"},
  };
  for (const Case& c : cases) {
    CaptureOutput out;
    const auto ui = vantle::terminal::NewStdUI();
    const std::optional<int> status =
        RunDemo({"x"}, [&](vantle::cli::Context& context) { FailWithUsage(context, *ui, c.messages); });
    EXPECT_EQ(status, kExitFailure);
    EXPECT_EQ(out.str(), c.expected);
  }
}

TEST_F(CommandStepsTest, FailWithUsageColoursFailedWhenColourIsOn) {
  vantle::terminal::SetColorsForTesting(true);
  CaptureOutput out;
  const auto ui = vantle::terminal::NewStdUI();
  (void)RunDemo({}, [&](vantle::cli::Context& context) { FailWithUsage(context, *ui); });
  // Only the word FAILED is coloured; the heading and the help stay plain.
  EXPECT_EQ(out.str(), "\x1b[1;31mFAILED\x1b[0m\nIncorrect Usage.\n\nhelp of demo\n");
}

}  // namespace
}  // namespace corvel::commands
