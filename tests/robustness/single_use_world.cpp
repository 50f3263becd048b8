/*
 * Starts a devservice server inside the test process from the example fixture and runs
 * corvel-local against it. SetUp comes first, because the URLs, the login state and the child's
 * environment all take their port from the running server.
 */
#include "robustness/single_use_world.hpp"

#include <cstdlib>

#include "e2e/example_world.hpp"
#include "fixture.hpp"
#include "support/test_paths.hpp"

namespace corvel::e2e {

using corvel::testing::ReadFile;
using nlohmann::json;

void SingleUseWorldTest::SetUp() {
  json world = json::parse(ReadFile(ExampleWorld::Examples() / "fixture.json"));
  // Changes only the parsed copy; the shared example file stays as it is.
  world["auth"]["single_use_refresh_tokens"] = true;
  auto fixture = corvel::devservice::ParseFixture(world.dump(), ExampleWorld::Examples());
  // A failed assertion returns from this SetUp only, so a derived SetUp still runs on, with
  // service_ unset.
  ASSERT_TRUE(fixture) << fixture.error().message;
  corvel::devservice::ServerSettings settings;
  settings.port = 0;  // a free one, handed to corvel-local
  settings.logFile = RequestLogFile().string();
  auto server = corvel::devservice::Server::Start(std::move(*fixture), settings);
  ASSERT_TRUE(server) << server.error().message;
  service_ = std::move(*server);
}

std::string SingleUseWorldTest::URL(const std::string& host) const {
  return "http://" + host + ":" + std::to_string(service_->Port());
}

LoginState SingleUseWorldTest::Login() const {
  LoginState login = DemoLogin();
  login.target = URL("api.ng.localhost");
  login.uaaEndpoint = URL("uaa.localhost");
  return login;
}

void SingleUseWorldTest::LogInWithStaleToken(const std::string& uaaEndpoint) const {
  LoginState login = Login();
  login.accessToken = "bearer stale-token";
  if (!uaaEndpoint.empty()) login.uaaEndpoint = uaaEndpoint;
  WriteLoginState(home_.path(), login);
}

std::map<std::string, std::string> SingleUseWorldTest::Environment() const {
  std::map<std::string, std::string> environment = {{"VANTLE_HOME", home_.str()},
                                                    {"HOME", home_.str()},
                                                    {"VANTLE_COLOR", "false"},
                                                    {"CORVEL_LOCAL_PORT", std::to_string(service_->Port())}};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    // Unset variables are skipped, as a std::string cannot be assigned from null.
    if (const char* value = std::getenv(name)) environment[name] = value;
  }
  return environment;
}

ProcessOutcome SingleUseWorldTest::Corvel(const std::vector<std::string>& args) const {
  return RunProcess(corvel::testing::PathFromEnvironment("CORVEL_LOCAL_BINARY").string(), args, Environment(), work_.str());
}

// Reads the file afresh on each call; content that is not valid JSON throws.
json SingleUseWorldTest::StoredCF() const { return json::parse(ReadFile(CFFile())); }

}  // namespace corvel::e2e
