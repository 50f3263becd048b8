/*
 * Runs whole command lines through the plugin and compares the exit status and both output streams
 * with what a user would see. Each test adjusts the shared fake context, calls Run with the
 * arguments, and checks the Outcome. Expected help is taken from the application definition
 * itself, so the tests pin the order of the checks and not the wording of the help. The cases
 * together fix that order: help words first, then the login, then the location, then the platform.
 */
#include <gtest/gtest.h>

#include "corvel/commands/app_definition.hpp"
#include "corvel/api/client_factory.hpp"
#include "corvel/capture_output.hpp"
#include "corvel/commands/corvel_plugin.hpp"
#include "corvel/commands/english_fixture.hpp"
#include "corvel/commands/fake_plugin_context.hpp"
#include "corvel/commands/stand_in_service.hpp"
#include "corvel/commands/version.hpp"
#include "hostlib/common/exit_request.hpp"
#include "hostlib/plugin/run.hpp"
#include "hostlib/trace/program_logger.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace corvel::commands {
namespace {

using Args = std::vector<std::string>;
using corvel::testing::CaptureOutput;
using corvel::testing::FakePluginContext;

// Without a login both lines appear, although the context still has a space; kNoTarget is the
// shorter form for a user who is logged in but lacks a token.
constexpr const char* kNotLoggedIn =
    "FAILED\n"
    "Not logged in. Use 'vt login' to log in.\n"
    "You must target an organization and a space. Use 'vt target -o ORG -s SPACE'\n"
    "\n";
constexpr const char* kNoTarget = "FAILED\nYou must target an organization and a space. Use 'vt target -o ORG -s SPACE'\n\n";
constexpr const char* kNoLocation = "You must provide a LOCATION FLAG, '-a' '-f' '-l' or '-r'\n";
constexpr const char* kNoPlatform = "No platform flag provided\n";

struct Outcome {
  // Stays 0 when the plugin returns without an ExitRequest.
  int status = 0;
  std::string out;
  std::string err;
};

// Commands that get past their front checks talk to a stand-in service.
class DispatchTest : public corvel::testing::EnglishFixture {
 protected:
  DispatchTest()
      : service_(corvel::testing::ReadFile(corvel::testing::SourcePath("tests/corvel/commands/fixtures/world.json")),
                 corvel::testing::SourcePath("examples").string()),
        factory_(service_.Settings()) {
    context_.apiEndpoint = service_.APIEndpoint();
    context_.userGUID = "user-1";
  }

  // Plays the part of the host program: it builds a new plugin for each call, runs it and turns an
  // orderly end into an exit status. Only ExitRequest is caught, so another exception escaping the
  // plugin would fail the test.
  Outcome Run(const Args& args) {
    CaptureOutput out(std::cout);
    CaptureOutput err(std::cerr);
    Outcome outcome;
    try {
      CorvelPlugin plugin(factory_);
      plugin.Run(context_, args);
    } catch (const vantle::ExitRequest& exit) {
      // Called while both captures are still in place, so anything FinishRun prints is part of the
      // outcome.
      outcome.status = vantle::plugin::FinishRun(exit);
    }
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
  }

  // Builds the same application definition for the fixture's context and captures the help it
  // prints, which keeps expectations in step with the real flags and texts.
  std::string HelpOf(const std::string& command) {
    vantle::cli::Application app =
        GetPluginAppDefinition("corvel", context_, kVersion, factory_);
    CaptureOutput out;
    app.ShowCommandHelp(command);
    return out.str();
  }

  // The messages must bring their own newlines, as kNoLocation and kNoPlatform do.
  std::string UsageFailure(const std::string& command, const std::string& messages = "") {
    return "FAILED\nIncorrect Usage.\n\n" + messages + HelpOf(command);
  }

  // Must stay declared before factory_, whose initialiser asks this service for its settings;
  // members are built in order of declaration.
  corvel::testing::StandInService service_;
  corvel::api::ClientFactory factory_;
  FakePluginContext context_;
};

TEST_F(DispatchTest, DevConsoleBannerComesFirstForTheStagingSandbox) {
  struct Case {
    std::string org;
    std::string endpoint;
    bool banner;
  };
  const Case cases[] = {
      {"QEX_SAND", "https://api.stage1.ng.vantle.example", true},
      {"qex_sand", "https://api.stage1.ng.vantle.example", true},
      {"Qex_Sand", "https://stage1", true},
      {"QEX_SAND", "https://api.ng.vantle.example", false},
      {"QEX_SANDBOX", "https://api.stage1.ng.vantle.example", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    context_.orgName = c.org;
    context_.apiEndpoint = c.endpoint;
    // A help request ends early and needs no service, yet the banner must still precede its
    // output.
    const Outcome outcome = Run({"list", "help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, (c.banner ? "Using Dev Console\n" : "") + HelpOf("list")) << c.org << " " << c.endpoint;
  }
}

TEST_F(DispatchTest, BannerIsBoldRedWhenColourIsOn) {
  vantle::terminal::SetColorsForTesting(true);
  context_.orgName = "qex_sand";
  context_.apiEndpoint = "https://api.stage1.ng.vantle.example";
  // Makes the run stop at the login check, so only the start of the output is compared.
  context_.loggedIn = false;
  const Outcome outcome = Run({"list"});
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
  EXPECT_EQ(outcome.out.rfind("\x1b[1;31mUsing Dev Console\x1b[0m\n", 0), 0u) << outcome.out;
}

TEST_F(DispatchTest, WithoutArgumentsShowsTheApplicationHelp) {
  const Outcome outcome = Run({});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out.rfind("NAME:\n   vantle corvel - A new cli application\n", 0), 0u) << outcome.out;
  EXPECT_NE(outcome.out.find("VERSION:\n   " + kVersion.String() + "\n"), std::string::npos) << outcome.out;
  for (const char* command : {"\n   generate ", "\n   validate ", "\n   list "}) {
    EXPECT_NE(outcome.out.find(command), std::string::npos) << command;
  }
}

TEST_F(DispatchTest, AnUnknownCommandEndsWithStatusThree) {
  // The flag after the unknown name must not raise a flag error of its own; the missing topic is
  // reported alone, and on the error stream.
  const Outcome outcome = Run({"bogus", "--url"});
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "No help topic for 'bogus'\n");
}

TEST_F(DispatchTest, FlagErrorsShowTheCommandHelpAndEndWithStatusZero) {
  struct Case {
    Args args;
    std::string reason;
  };
  // The reason names the flag with a single dash even when it was typed with two, as "--bogus"
  // becomes "-bogus".
  const Case cases[] = {
      {{"list", "--bogus"}, "flag provided but not defined: -bogus"},
      {{"generate", "-f", "--output"}, "flag needs an argument: -output"},
      {{"validate", "-x", "spec.yaml"}, "flag provided but not defined: -x"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "Incorrect Usage: " + c.reason + "\n\n" + HelpOf(c.args[0]));
  }
}

TEST_F(DispatchTest, HelpRequestsNeedNoLogin) {
  context_.loggedIn = false;
  for (const Args& args : {Args{"generate", "-h"}, Args{"generate", "--help"}, Args{"generate", "help"},
                           Args{"validate", "HELP", "-f"}, Args{"list", "Help"}, Args{"help", "list"}}) {
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, 0) << ::testing::PrintToString(args);
    // In "help list" the command is the second word; in the other forms it is the first.
    const std::string command = args[0] == "help" ? args[1] : args[0];
    EXPECT_EQ(outcome.out, HelpOf(command)) << ::testing::PrintToString(args);
  }
}

TEST_F(DispatchTest, TheLoginCheckComesBeforeTheArgumentChecks) {
  // With a login, "list a b" would be a usage failure; here the login message must appear instead.
  // "hElp" is no help word, so it does not get past the check either.
  for (const Args& args : {Args{"generate"}, Args{"generate", "hElp"}, Args{"validate"}, Args{"list", "--url"},
                           Args{"list", "a", "b"}}) {
    context_.loggedIn = false;
    Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, 1) << ::testing::PrintToString(args);
    EXPECT_EQ(outcome.out, kNotLoggedIn) << ::testing::PrintToString(args);

    context_.loggedIn = true;
    // Clearing one token is enough to fail the check even with the login flag set.
    context_.iamToken.clear();
    outcome = Run(args);
    EXPECT_EQ(outcome.status, 1) << ::testing::PrintToString(args);
    EXPECT_EQ(outcome.out, kNoTarget) << ::testing::PrintToString(args);
    // Put back for the next argument list, since context_ lives as long as the test.
    context_.iamToken = "Bearer iam";
  }
}

TEST_F(DispatchTest, CommandLineChecksOfEachCommand) {
  struct Case {
    Args args;
    std::string messages;   // of the usage failure; none when the line is accepted
    std::string firstLine = {};  // of an accepted line: the command's first progress line
  };
  // The "app Name extra" case has both platform flags and three positional arguments: iOS is
  // chosen over Go, the second argument names the SDK and the third is ignored. For validate, a
  // second file is a usage failure, while two location flags together are accepted.
  const Case cases[] = {
      {{"generate", "-f", "--go"}, ""},
      {{"generate", "spec.yaml", "--go"}, kNoLocation},
      {{"generate", "spec.yaml"}, kNoLocation},  // a missing location hides a missing platform
      {{"generate", "spec.yaml", "-f"}, kNoPlatform},
      {{"generate", "-f", "spec.yaml", "--go", "MyApi"}, kNoPlatform},  // --go came after a positional argument
      {{"generate", "spec.yaml", "MyApi", "-f", "--go"}, "", "Generating the 'MyApi' SDK for the Go platform...\n"},
      {{"generate", "-a", "-f", "--ios", "--go", "app", "Name", "extra"},
       "",
       "Generating the 'Name' SDK for the iOS Swift platform...\n"},
      {{"validate", "-f"}, ""},
      {{"validate", "a.yaml", "b.yaml", "-f"}, ""},
      {{"validate", "spec.yaml"}, kNoLocation},
      {{"validate", "-f", "-r", "spec.yaml"}, "", " ...\nValidating OpenAPI at spec.yaml...\n"},
      {{"list", "a", "b"}, ""},
      {{"list", "help", "extra"}, ""},  // not a help request
      {{"list"}, "", "Getting apps from dev...\n"},
      {{"list", "other-space", "--url"}, "", "Getting apps from other-space...\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.args);
    if (!c.firstLine.empty()) {
      EXPECT_EQ(outcome.out.rfind(c.firstLine, 0), 0u) << ::testing::PrintToString(c.args) << outcome.out;
      EXPECT_EQ(outcome.out.find("Incorrect Usage."), std::string::npos) << ::testing::PrintToString(c.args);
    } else {
      EXPECT_EQ(outcome.status, 1) << ::testing::PrintToString(c.args);
      EXPECT_EQ(outcome.out, UsageFailure(c.args[0], c.messages)) << ::testing::PrintToString(c.args);
    }
  }
}

// A trace logger that only records whether it was closed.
class ClosableLogger : public vantle::trace::PrinterCloser {
 public:
  // Keeps a reference to the caller's flag, so the result can still be read after the logger
  // itself is gone.
  explicit ClosableLogger(bool& closed) : closed_(closed) {}
  vantle::Status Close() override {
    closed_ = true;
    return {};
  }
  void Print(std::span<const vantle::fmt::Arg>) override {}
  void Printf(std::string_view, std::span<const vantle::fmt::Arg>) override {}
  void Println(std::span<const vantle::fmt::Arg>) override {}

 private:
  bool& closed_;
};

TEST_F(DispatchTest, TheTraceLoggerIsClosedOnlyWhenTheRunEndsNormally) {
  struct Case {
    Args args;
    bool loggedIn;
    int status;
    bool closed;
  };
  // What decides is how the run ends, not its status: "list help" finishes with status 0 but
  // leaves by an exit request, so the logger stays open.
  const Case cases[] = {
      {{"list"}, true, 0, true},
      {{"list", "--bogus"}, true, 0, true},  // the parser's own outcome is a normal end
      {{"list"}, false, 1, false},
      {{"list", "help"}, true, 0, false},  // the help word ends the run at once
  };
  for (const Case& c : cases) {
    bool closed = false;
    // Installed anew in each case, because the logger writes to that case's own flag.
    vantle::trace::SetLoggerForTesting(std::make_unique<ClosableLogger>(closed));
    context_.loggedIn = c.loggedIn;
    EXPECT_EQ(Run(c.args).status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_EQ(closed, c.closed) << ::testing::PrintToString(c.args);
  }
  // Sets up the ordinary logger again so that later tests do not run with the recording one.
  vantle::trace::InitLogger();
}

TEST_F(DispatchTest, AnUnforeseenFaultEndsInOrderWithItsDescription) {
  // Makes CurrentOrg throw a plain runtime_error, which the plugin has to turn into an ExitRequest
  // for Run to catch it.
  context_.orgLookupFails = true;
  const Outcome outcome = Run({"list"});
  EXPECT_EQ(outcome.status, 1);
  // The description stands alone, with neither the FAILED heading nor a closing newline.
  EXPECT_EQ(outcome.out, "org lookup broke");
}

}  // namespace
}  // namespace corvel::commands
