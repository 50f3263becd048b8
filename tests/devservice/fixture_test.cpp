// Loading fixtures, and the example fixture the demo and end-to-end tests use.
#include <gtest/gtest.h>

#include <set>

#include "document_parser.hpp"
#include "fixture.hpp"
#include "openapi_validator.hpp"
#include "options.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace corvel::devservice {
namespace {

// Checks how world files and command lines are read, and that wrong ones are refused with a
// helpful message. ParseFixture takes a text and the folder for its relative files, while
// LoadFixture takes the file itself; both give back either a fixture or an error. The refusals are
// tables that pair a bad input with a part of the expected message. The example world is also run
// through the document parser and the validator, so a change to any of these can fail the tests
// here.
TEST(Fixture, ReportsTheFirstProblemWithItsPlace) {
  struct Case {
    const char* json;
    const char* messagePart;
  };
  // Keep to one problem per text: only one is reported, and with two the message might be about
  // the other.
  const Case cases[] = {
      {"[]", "expected an object"},
      {R"({"spaces": [{"guid": "s", "name": "dev", "org": "o"}]})", "unknown org"},
      {R"({"orgs": [{"guid": "o", "name": "n"}], "spaces": [{"guid": "s", "name": "dev", "org": "o",
          "apps": [{"guid": "a", "name": "x", "stat": "STARTED"}]}]})",
       "spaces[0].apps[0]: unknown key 'stat'"},
      {R"({"users": [{"guid": "u", "name": "n", "spaces": ["nowhere"]}]})", "unknown space 'nowhere'"},
      {R"({"auth": {"access_tokens": [{"token": "t", "user": "ghost"}]}})", "unknown user 'ghost'"},
      {R"({"auth": {"access_tokens": [{"token": "t", "expires_after": -1}]}})", "expires_after"},
      {R"({"documents": [{"url": "https://a.localhost/x", "file": "missing.yaml"}]})", "missing.yaml"},
      {R"({"documents": [{"url": "https://a.localhost/x", "text": "a", "json": {}}]})", "exactly one"},
      {R"({"overrides": [{"path": "/x", "service": "ftp"}]})", "overrides[0].service"},
      {R"({"jobs": {"polls": {"RUNNING": "2"}}})", "jobs.polls.RUNNING"},
      {R"({"orgs": [{"guid": "o", "name": "a"}, {"guid": "o", "name": "b"}]})", "used twice"},
  };
  // This folder stays empty, so "missing.yaml" is sure not to be found in it.
  corvel::testing::TempDir dir;
  for (const auto& c : cases) {
    const auto fixture = ParseFixture(c.json, dir.path());
    ASSERT_FALSE(fixture) << c.json;
    EXPECT_NE(fixture.error().message.find(c.messagePart), std::string::npos) << fixture.error().message;
  }
}

// The document is named as "docs/api.json" and exists only below the temporary folder, so looking
// it up from the working directory would fail.
TEST(Fixture, ReadsDocumentsRelativeToItsOwnFolder) {
  corvel::testing::TempDir dir;
  std::filesystem::create_directories(dir / "docs");
  corvel::testing::WriteFile(dir / "docs" / "api.json", R"({"openapi": "3.0.0"})");
  corvel::testing::WriteFile(dir / "world.json", R"({"orgs": [{"guid": "o", "name": "n"}],
    "spaces": [{"guid": "s", "name": "dev", "org": "o", "apps": [
      {"guid": "a", "name": "api", "environment_json": {"OPENAPI_SPEC": "spec"}, "document": {"file": "docs/api.json"}}]}]})");
  const auto fixture = LoadFixture(dir / "world.json");
  ASSERT_TRUE(fixture) << fixture.error().message;
  const App& app = fixture->spaces[0].apps[0];
  ASSERT_TRUE(app.document);
  EXPECT_EQ(app.document->text, R"({"openapi": "3.0.0"})");
  EXPECT_EQ(app.document->contentType, "application/json");
  // The environment says "spec" without a slash, and the path gets one so that it can be compared
  // with a request path.
  EXPECT_EQ(app.documentPath, "/spec");
  // The world file gives no state, so this is the default.
  EXPECT_EQ(app.state, "STARTED");
}

// The demo and the end-to-end tests rely on what the example world holds.
TEST(Fixture, TheExampleWorldHoldsWhatTheDemoShows) {
  const auto fixture = LoadFixture(corvel::testing::SourcePath("examples/fixture.json"));
  ASSERT_TRUE(fixture) << fixture.error().message;
  ASSERT_FALSE(fixture->orgs.empty());
  EXPECT_EQ(fixture->orgs[0].name, "demo-org");
  std::set<std::string> spaceNames;
  std::set<std::string> states;
  std::string buildpacks;
  int valid = 0;
  int invalid = 0;
  int withoutSpec = 0;
  int broken = 0;
  for (const auto& space : fixture->spaces) {
    spaceNames.insert(space.name);
    for (const auto& app : space.apps) {
      states.insert(app.state);
      // A runtime may be named in either field, so both go into one string that is searched later.
      // The spaces keep neighbouring names from running together into a false match.
      buildpacks += app.buildpack + " " + app.detectedBuildpack + " ";
      if (!app.environment.contains("OPENAPI_SPEC")) ++withoutSpec;
      if (app.envFailure) ++broken;
      // The skip comes after the counts above, so an app without a document still counts as one
      // without a spec or with a broken environment.
      if (!app.document) continue;
      auto parsed = ParseDocument(app.document->text);
      ASSERT_TRUE(parsed) << app.name;
      // The conditional yields one of the two counters itself, not a copy, so the increment lands
      // in the right one.
      ++(ValidateOpenAPI(parsed->tree).Passed() ? valid : invalid);
    }
  }
  for (const char* name : {"dev", "staging", "empty"}) EXPECT_TRUE(spaceNames.contains(name)) << name;
  // An exact comparison: both states must occur, and no other may.
  EXPECT_EQ(states, (std::set<std::string>{"STARTED", "STOPPED"}));
  for (const char* runtime : {"java", "node", "go", "python", "swift", "staticfile"}) {
    EXPECT_NE(buildpacks.find(runtime), std::string::npos) << runtime;
  }
  // Only the presence of each kind is asked for, so the example can grow without a change here.
  EXPECT_GT(valid, 0);
  EXPECT_GT(invalid, 0);
  EXPECT_GT(withoutSpec, 0);
  EXPECT_GT(broken, 0);
  ASSERT_FALSE(fixture->users.empty());
  EXPECT_FALSE(fixture->auth.accessTokens.empty());
  EXPECT_FALSE(fixture->auth.uaaRefreshTokens.empty());
}

TEST(Options, ReadsTheCommandLine) {
  // The port is given as "--port=0" and the others as two arguments, so both spellings are
  // covered. The number after the list is the default port, which holds only when no port is
  // given.
  auto options = ParseOptions({"--fixture", "w.json", "--port=0", "--log", "l.jsonl", "--tls-cert", "c.pem",
                               "--tls-key", "k.pem", "--tls-port", "9443", "--latency", "20"},
                              47080);
  ASSERT_TRUE(options) << options.error().message;
  EXPECT_EQ(options->fixtureFile, "w.json");
  EXPECT_EQ(options->server.port, 0);
  EXPECT_EQ(options->server.logFile, "l.jsonl");
  ASSERT_TRUE(options->server.tls);
  EXPECT_EQ(options->server.tls->port, 9443);
  EXPECT_EQ(options->server.latencyMs, 20);
  EXPECT_EQ(ParseOptions({"--fixture", "w.json"}, 47080)->server.port, 47080);
  EXPECT_EQ(ParseOptions({"--fixture", "w.json"}, 47080)->server.latencyMs, 0);

  // Each list breaks one rule. For instance 70000 is above the highest port, 65535, and a
  // certificate is refused without its key, as is a TLS port without a certificate.
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"--fixture"},
      {"--fixture", "w.json", "--port", "http"},
      {"--fixture", "w.json", "--port", "70000"},
      {"--fixture", "w.json", "--tls-cert", "c.pem"},
      {"--fixture", "w.json", "--tls-port", "1"},
      {"--fixture", "w.json", "--verbose"},
      {"--fixture", "w.json", "--latency", "-1"},
      {"--fixture", "w.json", "--latency", "fast"},
      {"--fixture", "w.json", "--latency"},
  };
  for (const auto& arguments : wrong) EXPECT_FALSE(ParseOptions(arguments, 47080)) << arguments.size();
}

}  // namespace
}  // namespace corvel::devservice
