/*
 * Runs the command against different stored logins and checks its exit status, its output and the
 * access token left in the configuration file. Each test first writes a login state or spoils the
 * configuration under Home(), then starts the program, so the file is what carries state from one
 * run to the next. The first tests cover sessions refused before any work starts; the later ones
 * give a stale access token and follow its refresh, whether it succeeds or fails.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "e2e/example_world.hpp"

namespace corvel::e2e {
namespace {

using corvel::testing::ReadFile;
using corvel::testing::WriteFile;
namespace fs = std::filesystem;

constexpr const char* kTargetText = "You must target an organization and a space. Use 'vt target -o ORG -s SPACE'";

using SessionE2ETest = E2ETest;

TEST_F(SessionE2ETest, CommandsNeedALoginAndATarget) {
  struct Case {
    std::string what;
    LoginState login;
    std::string out;
  };
  // Each state is a full login with one part emptied, so a failure points to that part.
  LoginState loggedOut = DemoLogin();
  loggedOut.accessToken.clear();
  LoginState noSpace = DemoLogin();
  noSpace.spaceGUID.clear();
  noSpace.spaceName.clear();
  LoginState noIAM = DemoLogin();
  noIAM.iamToken.clear();
  // Only the logged-out case adds the login line; a missing IAM token gives the same text as a
  // missing space.
  const Case cases[] = {
      {"logged out", loggedOut,
       std::string("FAILED\nNot logged in. Use 'vt login' to log in.\n") + kTargetText + "\n\n"},
      {"no space", noSpace, std::string("FAILED\n") + kTargetText + "\n\n"},
      {"no IAM token", noIAM, std::string("FAILED\n") + kTargetText + "\n\n"},
  };
  for (const Case& c : cases) {
    WriteLoginState(Home(), c.login);
    // The first list spells out its type because the loop deduces the element type from it. The
    // test never creates x.yaml: the same text for all three commands shows that the session is
    // checked before the document.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list"}, {"validate", "x.yaml", "-f"}, {"generate", "x.yaml", "-f", "--go"}}) {
      const ProcessOutcome outcome = Corvel(args);
      EXPECT_EQ(outcome.status, 1) << c.what << " " << args[0];
      EXPECT_EQ(outcome.out, c.out) << c.what << " " << args[0];
    }
  }
  // The loop ended with the state lacking an IAM token, so the logged-out one is written again.
  WriteLoginState(Home(), loggedOut);
  EXPECT_EQ(Corvel({"list"}, true).out,
            "\x1b[1;31mFAILED\x1b[0m\nNot logged in. Use '\x1b[1;33mvt login\x1b[0m' to log in.\n"
            "You must target an organization and a space. Use '\x1b[1;33mvt target -o ORG -s SPACE\x1b[0m'\n\n");
}

TEST_F(SessionE2ETest, AnUnusableConfigurationEndsTheRun) {
  // A directory where the Cloud Foundry file should be: it can be neither read nor replaced.
  fs::remove(CFConfigFile(Home()));
  fs::create_directories(CFConfigFile(Home()));
  const ProcessOutcome outcome = Corvel({"list"});
  EXPECT_EQ(outcome.status, 1);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(outcome.out.rfind("Configuration error: ", 0), 0u) << outcome.out;
  EXPECT_NE(outcome.out.back(), '\n') << outcome.out;
}

class RefreshE2ETest : public E2ETest {
 protected:
  // Logged in with an access token the service no longer accepts.
  void LogInWithStaleToken(const std::string& refreshToken) {
    LoginState login = DemoLogin();
    login.accessToken = "bearer stale-token";
    login.refreshToken = refreshToken;
    WriteLoginState(Home(), login);
  }
  std::string StoredAccessToken() {
    // A missing key throws here instead of passing as an empty token.
    return nlohmann::json::parse(ReadFile(CFConfigFile(Home()))).at("AccessToken").get<std::string>();
  }
};

TEST_F(RefreshE2ETest, ARejectedTokenIsRefreshedStoredAndUsed) {
  CopyExampleDocuments();
  LogInWithStaleToken("demo-uaa-refresh-token");
  const ProcessOutcome outcome = Corvel({"validate", "petstore.yaml", "-f"});
  EXPECT_EQ(outcome.status, 0) << outcome.out;
  EXPECT_EQ(outcome.out, " ...\nValidating OpenAPI at petstore.yaml...\nOpenAPI is valid\nOK\n");
  const std::string stored = StoredAccessToken();
  // The stale token does not begin this way, so the prefix proves a replacement was stored.
  EXPECT_EQ(stored.rfind("bearer ey", 0), 0u) << stored;

  // The next run starts with the stored token and needs no refresh.
  const std::string before = ReadFile(CFConfigFile(Home()));
  EXPECT_EQ(Corvel({"list", "empty"}).status, 0);
  EXPECT_EQ(ReadFile(CFConfigFile(Home())), before);
}

TEST_F(RefreshE2ETest, AListingWhoseTokenExpiredIsTheListingOfAFreshToken) {
  // The reference listing must run before the stale token overwrites the login.
  const ProcessOutcome fresh = Corvel({"list", "--url"});
  ASSERT_EQ(fresh.status, 0) << fresh.out;
  // The applications are checked at once: both clients meet the expired token
  // with several requests in flight.
  LogInWithStaleToken("demo-uaa-refresh-token");
  const ProcessOutcome expired = Corvel({"list", "--url"});
  EXPECT_EQ(expired.status, 0) << expired.out;
  EXPECT_EQ(expired.out, fresh.out);
  EXPECT_EQ(StoredAccessToken().rfind("bearer ey", 0), 0u);
}

TEST_F(RefreshE2ETest, AFailedRefreshIsReported) {
  LogInWithStaleToken("unknown-refresh-token");
  const ProcessOutcome outcome = Corvel({"list"});
  EXPECT_EQ(outcome.status, 1);
  // The progress line comes first, so this failure arises during the requests, not in the session
  // check.
  EXPECT_EQ(outcome.out.rfind("Getting apps from dev...\nFAILED\n", 0), 0u) << outcome.out;
  EXPECT_NE(outcome.out.find("Token failed to refresh"), std::string::npos) << outcome.out;
  // A failed refresh must leave the stored token untouched.
  EXPECT_EQ(StoredAccessToken(), "bearer stale-token");
}

}  // namespace
}  // namespace corvel::e2e
