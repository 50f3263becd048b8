/*
 * Sets up the surroundings of an end-to-end test: one service per suite, and for each test a login
 * state that points at it. SetUpTestSuite stores the service in Service(), from which LocalPort()
 * and so LocalURL(), DemoLogin() and the child's environment take the port. The service must
 * therefore run before any of these is asked for an address.
 */
#include "e2e/example_world.hpp"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "fixture.hpp"

namespace corvel::e2e {

int LocalPort() { return E2ETest::Service() ? E2ETest::Service()->Port() : 0; }

std::string LocalURL(const std::string& host) { return "http://" + host + ":" + std::to_string(LocalPort()); }

std::string ExampleWorld::AccessToken() {
  const auto world = nlohmann::json::parse(corvel::testing::ReadFile(Examples() / "fixture.json"));
  return world.at("auth").at("access_tokens").at(0).at("token").get<std::string>();
}

LoginState DemoLogin() {
  const std::string token = ExampleWorld::AccessToken();
  return LoginState{
      .target = LocalURL("api.ng.localhost"),
      .uaaEndpoint = LocalURL("uaa.localhost"),
      .accessToken = "bearer " + token,
      .refreshToken = "demo-uaa-refresh-token",
      .iamToken = "Bearer " + token,
      .orgGUID = ExampleWorld::kOrgGUID,
      .orgName = "demo-org",
      .spaceGUID = ExampleWorld::kDevSpaceGUID,
      .spaceName = "dev",
  };
}

// Returns a reference to the owning pointer itself, so SetUpTestSuite can fill it and
// TearDownTestSuite can empty it. It is null outside that span.
std::unique_ptr<corvel::devservice::Server>& E2ETest::Service() {
  static std::unique_ptr<corvel::devservice::Server> service;
  return service;
}

void E2ETest::SetUpTestSuite() {
  auto fixture = corvel::devservice::LoadFixture(ExampleWorld::Examples() / "fixture.json");
  // A fatal assertion leaves this function with Service() still null, which SetUp then reports for
  // each test.
  ASSERT_TRUE(fixture) << fixture.error().message;
  corvel::devservice::ServerSettings settings;  // port 0: any free port
  auto server = corvel::devservice::Server::Start(std::move(*fixture), settings);
  ASSERT_TRUE(server) << server.error().message;
  Service() = std::move(*server);
}

void E2ETest::TearDownTestSuite() { Service().reset(); }

void E2ETest::SetUp() {
  ASSERT_TRUE(Service()) << "the stand-in service did not start";
  WriteLoginState(Home(), DemoLogin());
}

void E2ETest::CopyExampleDocuments() const {
  for (const char* name : {"petstore.yaml", "invalid.yaml"}) {
    // copy_file throws when the target exists, so a test can call this once per working directory.
    std::filesystem::copy_file(ExampleWorld::Examples() / name, Work() / name);
  }
}

ProcessOutcome E2ETest::Corvel(const std::vector<std::string>& args, bool colour) {
  return RunProcess(program_, args, Environment(colour), work_.str());
}

std::map<std::string, std::string> E2ETest::Environment(bool colour) const {
  std::map<std::string, std::string> environment = {
      {"VANTLE_HOME", home_.str()},
      {"HOME", home_.str()},
      {"VANTLE_COLOR", colour ? "true" : "false"},
      {"CORVEL_LOCAL_PORT", std::to_string(LocalPort())},
  };
  // Later writes win: a test's extra variables replace the defaults above, and sanitizer options
  // set in the test's own environment replace both.
  for (const auto& [name, value] : extraEnvironment_) environment[name] = value;
  // Sanitizer builds of corvel-local keep their settings.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment[name] = value;
  }
  return environment;
}

}  // namespace corvel::e2e
