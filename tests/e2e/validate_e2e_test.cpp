/*
 * Runs the validate command from its arguments to its printed output and compares the whole of
 * standard output, plus the exit status, with the expected text. Expectations are built from
 * pieces: the progress lines from Start, then a verdict, a failure or the usage text. The example
 * documents are copied before each test, so cases can name them by bare file name. A verdict from
 * the service, good or bad, goes with status 0; ending without one goes with status 1.
 */
#include <gtest/gtest.h>

#include "e2e/document_server.hpp"
#include "e2e/example_world.hpp"

namespace corvel::e2e {
namespace {

using corvel::testing::ReadFile;

class ValidateE2ETest : public E2ETest {
 protected:
  // GoogleTest calls just the most derived SetUp, so the base one has to be called here by hand,
  // and it runs before the documents are copied.
  void SetUp() override {
    E2ETest::SetUp();
    CopyExampleDocuments();
  }
};

// Gives the lines printed before the outcome is known. Start("petstore.yaml") is " ...\n" followed
// by "Validating OpenAPI at petstore.yaml...\n".
std::string Start(const std::string& shown) { return " ...\nValidating OpenAPI at " + shown + "...\n"; }

constexpr const char* kValid = "OpenAPI is valid\nOK\n";
// What the service says about examples/invalid.yaml, after the verdict line.
constexpr const char* kInvalidDetails = R"(Status: FAIL
Details:{
    "errors": [
        {
            "path": "/info",
            "keyword": "required"
        },
        {
            "path": "/info/version",
            "keyword": "type"
        },
        {
            "path": "/paths/pets",
            "keyword": "pattern"
        },
        {
            "path": "/paths/~1pets~1{petId}/get/parameters/0",
            "keyword": "required"
        },
        {
            "path": "/paths/~1pets~1{petId}/get",
            "keyword": "required"
        },
        {
            "path": "/paths/~1pets~1{petId}/delete",
            "keyword": "required"
        }
    ],
    "warnings": []
}
)";

TEST_F(ValidateE2ETest, EachLocationKindGetsTheServiceVerdict) {
  // Serves the same two documents that the -f cases read from disk, under other names, so the -l
  // cases must give the same verdicts. It has to live until the loop below is done.
  const DocumentServer local({
      {"/openapi.yaml", ReadFile(ExampleWorld::Examples() / "petstore.yaml"), "text/yaml"},
      {"/broken.yaml", ReadFile(ExampleWorld::Examples() / "invalid.yaml"), "text/yaml"},
  });
  struct Case {
    std::vector<std::string> args;
    std::string shown;
    bool valid;
  };
  const std::string localValid = local.URL("/openapi.yaml");
  const std::string localInvalid = local.URL("/broken.yaml");
  // Each of the flags -f, -r, -l and -a appears twice, once with a valid and once with an invalid
  // document. The location is echoed exactly as it was typed.
  const Case cases[] = {
      {{"validate", "petstore.yaml", "-f"}, "petstore.yaml", true},
      {{"validate", "invalid.yaml", "-f"}, "invalid.yaml", false},
      {{"validate", "https://specs.localhost/petstore.yaml", "-r"}, "https://specs.localhost/petstore.yaml",
       true},
      {{"validate", "https://specs.localhost/invalid.yaml", "-r"}, "https://specs.localhost/invalid.yaml",
       false},
      {{"validate", localValid, "-l"}, localValid, true},
      {{"validate", localInvalid, "-l"}, localInvalid, false},
      {{"validate", "petstore-java", "-a"}, "petstore-java", true},
      {{"validate", "inventory-go", "-a"}, "inventory-go", false},
  };
  for (const Case& c : cases) {
    const ProcessOutcome outcome = Corvel(c.args);
    // An invalid document still ends with status 0, because the command did its job once a verdict
    // arrived.
    EXPECT_EQ(outcome.status, 0) << ::testing::PrintToString(c.args) << outcome.err;
    // The explicit std::string makes both branches of the conditional a string; kInvalidDetails
    // follows the verdict line directly, without a blank line.
    const std::string verdict = c.valid ? kValid : std::string("The OpenAPI specification is not valid.\n") +
                                                       kInvalidDetails;
    EXPECT_EQ(outcome.out, Start(c.shown) + verdict) << ::testing::PrintToString(c.args);
  }
}

TEST_F(ValidateE2ETest, ColouredOutput) {
  ProcessOutcome outcome = Corvel({"validate", "petstore.yaml", "-f"}, true);
  EXPECT_EQ(outcome.status, 0);
  // The reset after the blue location also ends the outer bold, so the "..." behind it is plain
  // and a second reset follows. The verdict line itself carries no escapes.
  EXPECT_EQ(outcome.out,
            "\x1b[1;38m ...\x1b[0m\n"
            "\x1b[1;38mValidating OpenAPI at \x1b[1;34mpetstore.yaml\x1b[0m...\x1b[0m\n"
            "OpenAPI is valid\n"
            "\x1b[1;32mOK\x1b[0m\n");
}

TEST_F(ValidateE2ETest, FailuresBeforeAVerdict) {
  ProcessOutcome outcome = Corvel({"validate", "no-such-app", "-a"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, Start("no-such-app") + "FAILED\nno-such-app does not exist in this space\n\n");

  // Nobody listens on port 1; the "%20" of the URL stays intact in the message.
  outcome = Corvel({"validate", "http://127.0.0.1:1/pet%20store.yaml", "-l"});
  EXPECT_EQ(outcome.status, 1);
  // The text up to the elapsed milliseconds is fixed; the number itself changes from run to run,
  // so the start and the end of the output are checked separately.
  const std::string start = Start("http://127.0.0.1:1/pet%20store.yaml") +
                            "FAILED\nUnable to retrieve the Swagger definition from URL "
                            "'http://127.0.0.1:1/pet%20store.yaml':\n"
                            "Get \"http://127.0.0.1:1/pet%20store.yaml\": Failed to connect to 127.0.0.1 port 1 after ";
  // Searching backwards from position 0 can match at position 0 alone, which makes this a prefix
  // test.
  EXPECT_EQ(outcome.out.rfind(start, 0), 0u) << outcome.out;
  EXPECT_TRUE(outcome.out.ends_with(" ms: Couldn't connect to server\n\n")) << outcome.out;
}

TEST_F(ValidateE2ETest, ServiceMessagesAreShownIntact) {
  // The service's judgement on a URL it cannot read: a "%" in it stays as it is.
  const ProcessOutcome outcome = Corvel({"validate", "https://specs.localhost/pet%20store.yaml", "-r"});
  // The service answered, if only to say that it could not fetch the document, so this counts as a
  // verdict and not as a failure of the command.
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, Start("https://specs.localhost/pet%20store.yaml") +
                             "The OpenAPI specification is not valid.\n"
                             "There was an error parsing the OpenAPI:\n"
                             "Unable to fetch the OpenAPI document from 'https://specs.localhost/pet%20store.yaml'\n"
                             "List of errors returned:\n"
                             "[{FETCH_FAILED url 404 Not Found https://specs.localhost/pet%20store.yaml}]\n");
}

TEST_F(ValidateE2ETest, AValidationWithoutVerdictEndsWithStatusOne) {
  const ProcessOutcome outcome = Corvel({"validate", "missing.yaml", "-f"});
  // The output opens like an invalid verdict and has no "FAILED" line, so the status is what tells
  // this case from a real verdict.
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, Start("missing.yaml") +
                             "The OpenAPI specification is not valid.\n"
                             "Unable to retrieve the OpenAPI definition from local file 'missing.yaml':\n"
                             "open missing.yaml: no such file or directory\n");
}

TEST_F(ValidateE2ETest, UsageFailures) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // In order: a location without a flag, a flag without a location, and two locations for one
  // flag. Just the first adds a message of its own before the help.
  const Case cases[] = {
      {{"validate", "petstore.yaml"}, "You must provide a LOCATION FLAG, '-a' '-f' '-l' or '-r'\n"},
      {{"validate", "-f"}, ""},
      {{"validate", "-f", "a.yaml", "b.yaml"}, ""},
  };
  // The help comes from the program itself, so rewording it does not break this test. The check
  // that follows stops the test if that output is not a help text, since the comparisons below
  // would then prove nothing.
  const std::string help = Corvel({"validate", "help"}).out;
  ASSERT_EQ(help.rfind("NAME:\n", 0), 0u) << help;
  for (const Case& c : cases) {
    const ProcessOutcome outcome = Corvel(c.args);
    EXPECT_EQ(outcome.status, 1) << ::testing::PrintToString(c.args);
    EXPECT_EQ(outcome.out, "FAILED\nIncorrect Usage.\n\n" + c.message + help) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace corvel::e2e
