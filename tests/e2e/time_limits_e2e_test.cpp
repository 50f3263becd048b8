// Requests that the stand-in leaves unanswered, with the user's HTTPTimeout of
// one second: each command ends on its own, naming the host and the limit, and
// a transfer that is slow but keeps moving is not cut.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "e2e/example_world.hpp"

namespace corvel::e2e {
namespace {

using corvel::devservice::StallKind;
using corvel::devservice::StallRule;
using corvel::testing::ReadFile;
using corvel::testing::WriteFile;

class TimeLimitE2ETest : public E2ETest {
 protected:
  void SetUp() override {
    E2ETest::SetUp();
    CopyExampleDocuments();
    UseHTTPTimeout(1);
  }
  void TearDown() override { StandIn().Stalls().Clear(); }

  // The host CLI's own setting, in its VT file.
  void UseHTTPTimeout(int seconds) const {
    auto vt = nlohmann::ordered_json::parse(ReadFile(VTConfigFile(Home())));
    vt["HTTPTimeout"] = seconds;
    WriteFile(VTConfigFile(Home()), vt.dump(2));
  }

  static std::string NoAnswer(const std::string& host) { return "no answer from " + host + " for 1 second"; }
};

constexpr const char* kGeneratingPetstore = "Generating the 'petstore' SDK for the Go platform...\n";

TEST_F(TimeLimitE2ETest, AnUnansweredRequestEndsTheCommandNamingTheHostAndTheLimit) {
  const std::string service = LocalURL("devservice.us-south.localhost");
  const std::string document = LocalURL("specs.localhost") + "/petstore.yaml";
  struct Case {
    StallRule stall;
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"POST", "devservice", "/corvel/api/generator/upload/*"},
       {"generate", "petstore.yaml", "-f", "--go"},
       kGeneratingPetstore + std::string("FAILED\nAn unexpected error occurred.\nError: [Post \"") + service +
           "/corvel/api/generator/upload/go?name=petstore\": " + NoAnswer("devservice.us-south.localhost") +
           "]\n\n"},
      {{"GET", "cf", "/v2/spaces/*/apps"},
       {"list"},
       "Getting apps from dev...\nFAILED\n[Get \"" + LocalURL("cf.ng.localhost") + "/v2/spaces/" +
           ExampleWorld::kDevSpaceGUID + "/apps\": " + NoAnswer("cf.ng.localhost") + "]\n\n"},
      {{"POST", "devservice", "/corvel/api/validate"},
       {"validate", "https://specs.localhost/petstore.yaml", "-r"},
       " ...\nValidating OpenAPI at https://specs.localhost/petstore.yaml...\n"
       "The OpenAPI specification is not valid.\nAn unexpected error occurred.\nError: [Post \"" +
           service + "/corvel/api/validate?url=https%3A%2F%2Fspecs.localhost%2Fpetstore.yaml\": " +
           NoAnswer("devservice.us-south.localhost") + "]\n"},
      // The document fetched from a server on the user's machine.
      {{"GET", "", "/petstore.yaml"},
       {"generate", document, "-l", "--go"},
       kGeneratingPetstore + std::string("FAILED\nUnable to retrieve the Swagger definition from URL '") + document +
           "':\nGet \"" + document + "\": " + NoAnswer("specs.localhost") + "\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    StandIn().Stalls().Clear();
    StandIn().Stalls().Add(c.stall);
    const ProcessOutcome outcome = Corvel(c.args);
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_EQ(outcome.out, c.out);
  }
}

// The answer's headers come, its body never does: the generator's wait ends at
// the first such poll instead of polling on.
TEST_F(TimeLimitE2ETest, AStatusPollThatStallsEndsTheWait) {
  StandIn().Stalls().Add({"GET", "devservice", "/corvel/api/generator/*/status", StallKind::HeadersOnly});
  const ProcessOutcome outcome = Corvel({"generate", "petstore.yaml", "-f", "--go"});
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  const std::string start = kGeneratingPetstore + std::string("FAILED\nAn unexpected error occurred.\nError: [Get \"") +
                            LocalURL("devservice.us-south.localhost") + "/corvel/api/generator/";
  const std::string end = "/status\": " + NoAnswer("devservice.us-south.localhost") + "]\n\n";
  EXPECT_EQ(outcome.out.rfind(start, 0), 0u) << outcome.out;
  ASSERT_GE(outcome.out.size(), end.size());
  EXPECT_EQ(outcome.out.substr(outcome.out.size() - end.size()), end) << outcome.out;
}

// The token server takes the refresh request and never answers: the reason
// comes after the refresh failure's own text.
TEST_F(TimeLimitE2ETest, ATokenServerThatNeverAnswersIsNamed) {
  LoginState login = DemoLogin();
  login.accessToken = "bearer expired-long-ago";
  WriteLoginState(Home(), login);
  UseHTTPTimeout(1);
  StandIn().Stalls().Add({"POST", "uaa", "/oauth/token"});
  const ProcessOutcome outcome = Corvel({"generate", "petstore.yaml", "-f", "--go"});
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_EQ(outcome.out, kGeneratingPetstore + std::string("FAILED\nAn unexpected error occurred.\nError: [Token failed to "
                                                   "refresh Post \"") +
                             LocalURL("uaa.localhost") + "/oauth/token\": " + NoAnswer("uaa.localhost") + "]\n\n");
}

// Ten pieces a quarter of a second apart: the download lasts longer than the
// limit, but no pause reaches it.
TEST_F(TimeLimitE2ETest, ASlowButMovingDownloadIsNotCut) {
  StallRule trickle{"GET", "devservice", "/corvel/api/generator/*/download", StallKind::Trickle};
  trickle.pieces = 10;
  trickle.every = std::chrono::milliseconds(250);
  StandIn().Stalls().Add(trickle);
  const ProcessOutcome outcome = Corvel({"generate", "petstore.yaml", "-f", "--go"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, kGeneratingPetstore + std::string("The 'petstore' SDK has been successfully generated and placed "
                                                   "into petstore.zip\nOK\n"));
  EXPECT_EQ(ReadFile(Work() / "petstore.zip").substr(0, 4), std::string("PK\x03\x04", 4));
}

}  // namespace
}  // namespace corvel::e2e
