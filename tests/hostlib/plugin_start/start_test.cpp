/*
 * Runs Start inside the test process with a recording plugin, then checks the exit status and the
 * text written to std::cout. The fixture's Start helper prepends a program path, captures the
 * output and returns both results. The plugin's during hook acts inside Run, so a test can throw
 * from there or look at global state in mid-run. VANTLE_HOME points to a temporary directory,
 * where tests place the configuration they need.
 */
#include "hostlib/plugin/start.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "hostlib/common/exit_request.hpp"
#include "hostlib/configuration/locations.hpp"
#include "hostlib/i18n/host_catalogue.hpp"
#include "hostlib/i18n/translate.hpp"
#include "support/host_settings.hpp"
#include "support/temp_dir.hpp"

namespace vantle::plugin {
namespace {

using Args = std::vector<std::string>;
using corvel::testing::ScopedEnv;
using corvel::testing::TempDir;

class RecordingPlugin : public Plugin {
 public:
  // Stays empty until Run is called, which tells a run without arguments (an empty list) from no
  // run at all.
  std::optional<Args> ranWith;
  std::string localeSeen;
  // Called last in Run, so the arguments and locale are already recorded if it throws.
  std::function<void()> during = [] {};

  PluginMetadata GetMetadata() override {
    return {.Name = "demo",
            .Version = {0, 1, 2},
            .MinCliVersion = {0, 4, 2},
            .Namespaces = {{"sdk", "a <b>"}},
            .Commands = {}};
  }
  void Run(PluginContext& context, const Args& args) override {
    ranWith = args;
    localeSeen = context.Locale();
    during();
  }
};

class StartTest : public ::testing::Test {
 protected:
  struct Outcome {
    int status;
    std::string out;
  };

  Outcome Start(const Args& userArgs) {
    Args processArgs{"/path/to/plugin"};
    processArgs.insert(processArgs.end(), userArgs.begin(), userArgs.end());
    std::ostringstream captured;
    // The old buffer has to go back before captured is destroyed, or later output would go through
    // a dangling pointer.
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    const int status = vantle::plugin::Start(plugin_, processArgs, corvel::testing::TestHostSettings());
    std::cout.rdbuf(old);
    return {status, captured.str()};
  }

  TempDir home_;
  // Reads home_, so it must be declared after it.
  ScopedEnv vantleHome_{"VANTLE_HOME", home_.str()};
  RecordingPlugin plugin_;
};

TEST_F(StartTest, TheLoneExactWordSendMetadataWritesTheSelfDescription) {
  const Outcome outcome = Start({"SendMetadata"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out,
            R"({"Name":"demo","Version":{"Major":0,"Minor":1,"Build":2},"MinCliVersion":{"Major":0,"Minor":4,)"
            R"("Build":2},"Namespaces":[{"Name":"sdk","Description":"a \u003cb\u003e"}],"Commands":[]})");
  EXPECT_FALSE(plugin_.ranWith);
  // No context and no configuration store in this mode.
  EXPECT_FALSE(std::filesystem::exists(configuration::ConfigFilePath()));
}

TEST_F(StartTest, EverythingElseRunsTheCommandLine) {
  // The word counts only in this exact case and as the sole argument. Other lists reach the plugin
  // unchanged, without the program path.
  for (const Args& args : {Args{}, Args{"sendmetadata"}, Args{"SendMetadata", "x"}, Args{"list", "--url"},
                           Args{"SENDMETADATA"}}) {
    plugin_.ranWith.reset();
    const Outcome outcome = Start(args);
    EXPECT_EQ(outcome.status, 0) << ::testing::PrintToString(args);
    EXPECT_EQ(outcome.out, "") << ::testing::PrintToString(args);
    EXPECT_EQ(plugin_.ranWith, args);
  }
}

TEST_F(StartTest, AnOrderlyEndWritesItsTextWithoutLineBreakAndGivesItsStatus) {
  struct Case {
    std::function<void()> raise;
    int status;
    std::string out;
  };
  // An ExitRequest keeps its own status, while another exception ends with status 1 and its what()
  // text. The percent sign shows that the text is not used as a format string.
  const Case cases[] = {
      {[] { RaiseOrderlyFailure(); }, 1, ""},
      {[] { RaiseOrderlyFailure("went wrong: 100%"); }, 1, "went wrong: 100%"},
      {[] { RaiseEndOfRun(); }, 0, ""},
      {[] { throw ExitRequest(3, ""); }, 3, ""},
      {[] { throw std::runtime_error("unforeseen"); }, 1, "unforeseen"},
  };
  for (const Case& c : cases) {
    plugin_.during = c.raise;
    const Outcome outcome = Start({"list"});
    EXPECT_EQ(outcome.status, c.status) << c.out;
    EXPECT_EQ(outcome.out, c.out);
  }
}

TEST_F(StartTest, AConfigurationFileThatCannotBeReadEndsTheRunBeforeThePlugin) {
  // A directory where the host's file should be cannot be read, even by root.
  std::filesystem::create_directories(configuration::ConfigFilePath());
  const Outcome outcome = Start({"list"});
  EXPECT_EQ(outcome.status, 1);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(outcome.out.rfind("Configuration error: ", 0), 0u) << outcome.out;
  EXPECT_GT(outcome.out.size(), std::string("Configuration error: ").size());
  EXPECT_NE(outcome.out.back(), '\n');
  EXPECT_FALSE(plugin_.ranWith);
}

TEST_F(StartTest, TheContextLocaleReachesThePluginAndTheHostTexts) {
  std::filesystem::create_directories(configuration::ConfigDir());
  corvel::testing::WriteFile(configuration::ConfigFilePath(), R"({"Locale":"es_ES"})");
  // Checked inside Run, because the host texts must already follow the configured locale by the
  // time the plugin works.
  plugin_.during = [] { EXPECT_EQ(i18n::T("OK"), "Correcto"); };
  const Outcome outcome = Start({"list"});
  EXPECT_EQ(outcome.status, 0) << outcome.out;
  EXPECT_EQ(plugin_.localeSeen, "es_ES");
  // The translation function is global to the process, so later tests need it set back.
  i18n::SetT(i18n::Tfunc("en_US"));
}

}  // namespace
}  // namespace vantle::plugin
