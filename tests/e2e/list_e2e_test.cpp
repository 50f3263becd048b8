/*
 * Runs `list` as a child process against the example world and compares what it prints for several
 * spaces, with and without URLs and colour. Listing() assembles the output of a successful listing
 * from the space's name and its table. The tests take their expected rows from the fixture the
 * service was started with, so a change to its apps has to be matched here.
 */
#include <gtest/gtest.h>

#include "e2e/example_world.hpp"

namespace corvel::e2e {
namespace {

// Plain text, for runs without colour; ColouredLegend looks for the marks with their escape
// sequences instead.
constexpr const char* kLegend =
    "The apps with a `✓` indicate the app's OpenAPI is ready for SDK generation.\n"
    "The apps with an `X` indicate the app's OpenAPI has issues and\n"
    "may not be ready for SDK generation.\n\n";

// The space appears twice, before and after the legend. A space without apps prints neither legend
// nor table, so it does not go through here.
std::string Listing(const std::string& space, const std::string& table) {
  return "Getting apps from " + space + "...\n" + kLegend + "Here are the apps in " + space + ":\n\n\n" + table;
}

using ListE2ETest = E2ETest;

TEST_F(ListE2ETest, TheCurrentSpaceWithAndWithoutURLs) {
  // The service runs on any free port, and the app URLs contain it, so they cannot be written as
  // constants.
  const std::string port = std::to_string(LocalPort());
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // Columns fit the longest name plus three spaces: "reports-python" has 14 characters, so State
  // starts after 17, while "partner-gateway" with 15 moves it to 18. The trailing spaces belong to
  // the output and must survive editing.
  const Case cases[] = {
      {{"list"}, Listing("dev",
                                 "Name             State     Runtime Type   Valid   \n"
                                 "petstore-java    STARTED   Java           ✓   \n"
                                 "orders-node      STARTED   Node           ✓   \n"
                                 "inventory-go     STARTED   GO             X   \n"
                                 "reports-python   STOPPED   Python         X   \n"
                                 "landing-page     STARTED   Unknown        X   \n")},
      {{"list", "--url"}, Listing("dev",
           "Name             State     Runtime Type   Valid   Open API URL   \n"
           "petstore-java    STARTED   Java           ✓      https://petstore-java.apps.localhost:" + port + "/openapi.yaml   \n"
           "orders-node      STARTED   Node           ✓      https://orders-node.apps.localhost:" + port + "/swagger.json   \n"
           "inventory-go     STARTED   GO             X       https://inventory-go.apps.localhost:" + port + "/openapi.yaml   \n"
           "reports-python   STOPPED   Python         X       https://reports-python.apps.localhost:" + port + "/openapi.json   \n"
           "landing-page     STARTED   Unknown        X       No OpenAPI path set in environment variable `OPENAPI_SPEC`   \n")},
      {{"list", "shared"}, Listing("shared",
                     "Name              State     Runtime Type   Valid   \n"
                     "partner-gateway   STARTED   Node           ✓   \n")},
  };
  for (const Case& c : cases) {
    const ProcessOutcome outcome = Corvel(c.args);
    EXPECT_EQ(outcome.status, 0) << ::testing::PrintToString(c.args) << outcome.err;
    EXPECT_EQ(outcome.out, c.out) << ::testing::PrintToString(c.args);
  }
}

TEST_F(ListE2ETest, OtherEndsOfAListing) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  // An empty space is a success with status 0. In staging the heading is already out when reading
  // an app's environment fails; an unknown space fails before any heading.
  const Case cases[] = {
      {{"list", "empty"}, 0, "Getting apps from empty...\nThere are no apps in empty\n"},
      {{"list", "staging"}, 1, "Getting apps from staging...\nFAILED\nRunner is unavailable: the environment of ledger-java cannot be read\n\n"},
      {{"list", "nowhere"}, 1, "FAILED\nSpace: 'nowhere' not found in current Org: 'demo-org\n\n"},
  };
  for (const Case& c : cases) {
    const ProcessOutcome outcome = Corvel(c.args);
    EXPECT_EQ(outcome.status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_EQ(outcome.out, c.out) << ::testing::PrintToString(c.args);
  }
}

TEST_F(ListE2ETest, ColouredLegend) {
  const ProcessOutcome outcome = Corvel({"list", "empty"}, true);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out,
            "\x1b[1;38mGetting apps from \x1b[1;34mempty\x1b[0m...\x1b[0m\n"
            "There are no apps in \x1b[1;34mempty\x1b[0m\n");
  // Searched for the two coloured marks rather than compared whole, as the exact table is covered
  // without colour above.
  const std::string listing = Corvel({"list"}, true).out;
  EXPECT_NE(listing.find("The apps with a `\x1b[1;32m✓\x1b[0m` indicate"), std::string::npos) << listing;
  EXPECT_NE(listing.find("The apps with an `\x1b[1;35mX\x1b[0m` indicate"), std::string::npos) << listing;
}

TEST_F(ListE2ETest, TwoSpacesAreAUsageFailure) {
  // Asked of the program, so that rewording the help does not break this test.
  const std::string help = Corvel({"list", "help"}).out;
  const ProcessOutcome outcome = Corvel({"list", "dev", "staging"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "FAILED\nIncorrect Usage.\n\n" + help);
}

}  // namespace
}  // namespace corvel::e2e
