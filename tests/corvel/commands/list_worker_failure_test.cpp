// `sdk list` checks applications on worker threads. A check that throws there
// (here a token refresh whose save fails, which ends the run with a
// configuration error) ends the command exactly as the same failure does on
// the command's own thread, never the process.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "corvel/api/client_factory.hpp"
#include "corvel/capture_output.hpp"
#include "corvel/commands/corvel_plugin.hpp"
#include "corvel/commands/english_fixture.hpp"
#include "corvel/commands/fake_plugin_context.hpp"
#include "corvel/commands/stand_in_service.hpp"
#include "hostlib/common/exit_request.hpp"
#include "hostlib/plugin/run.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace corvel::commands {
namespace {

// Refreshing saves the new tokens into the host's files; a save that fails
// ends the run from inside the refresh, as the store's error callback does.
class UnsavableTokensContext final : public corvel::testing::FakePluginContext {
 public:
  vantle::Result<std::string> RefreshUAAToken() override {
    ++refreshes;
    vantle::RaiseOrderlyFailure("Configuration error: cannot save the tokens");
  }
  std::atomic<int> refreshes{0};
};

struct ListOutcome {
  int status = 0;
  std::string out;
};

// `list` against a stand-in whose Cloud Foundry API refuses the token on the
// requests matching `refusedPath`.
ListOutcome ListWithRefusedToken(const std::string& refusedPath, int& refreshes) {
  auto world = nlohmann::json::parse(
      corvel::testing::ReadFile(corvel::testing::SourcePath("tests/corvel/commands/fixtures/world.json")));
  world["overrides"] = {{{"method", "GET"},
                         {"service", "cf"},
                         {"path", refusedPath},
                         {"status", 401},
                         {"body", {{"description", "expired"}, {"error_code", "CF-InvalidAuthToken"}}}}};
  corvel::testing::StandInService service(world.dump(), corvel::testing::SourcePath("examples").string());
  corvel::api::ClientFactory factory(service.Settings());
  UnsavableTokensContext context;
  context.apiEndpoint = service.APIEndpoint();
  context.userGUID = "user-1";

  corvel::testing::CaptureOutput out(std::cout);
  ListOutcome outcome;
  try {
    CorvelPlugin plugin(factory);
    plugin.Run(context, {"list"});
  } catch (const vantle::ExitRequest& exit) {
    outcome.status = vantle::plugin::FinishRun(exit);
  }
  outcome.out = out.str();
  refreshes = context.refreshes;
  return outcome;
}

using ListWorkerFailureTest = corvel::testing::EnglishFixture;

TEST_F(ListWorkerFailureTest, AThrowingRefreshOnAWorkerEndsTheCommandAsOnTheMainThread) {
  // The page of applications is asked for on the command's own thread, each
  // application's environment on a worker.
  for (const char* refused : {"/v2/spaces/*/apps", "/v2/apps/*/env"}) {
    SCOPED_TRACE(refused);
    int refreshes = 0;
    const ListOutcome outcome = ListWithRefusedToken(refused, refreshes);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "Getting apps from dev...\nConfiguration error: cannot save the tokens");
    EXPECT_GE(refreshes, 1);
  }
}

}  // namespace
}  // namespace corvel::commands
