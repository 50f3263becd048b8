#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

using Args = std::vector<std::string>;
using corvel::testing::CaptureOutput;
using corvel::testing::FakePluginContext;
using corvel::testing::ReadFile;
using corvel::testing::StandInService;
using corvel::testing::TempDir;
using corvel::testing::WriteFile;
namespace fs = std::filesystem;

// The status stays 0 when the command returns without an exit request.
struct ServiceOutcome {
  int status = 0;
  std::string out;
};

// Passes requests on to a real transport and keeps their URLs.
class RecordingTransport final : public vantle::http::Transport {
 public:
  // The URL is kept before sending, so a request that fails is recorded as well. The lock is held
  // until the answer is there, which means that requests pass one at a time even when the command
  // sends from several threads.
  vantle::Result<vantle::http::Response> Send(const vantle::http::Request& request) override {
    std::lock_guard lock(mutex_);  // `list` sends from several threads
    urls.push_back(request.url);
    return inner_->Send(request);
  }
  // Tests read and clear this without the lock, between runs, when no command is sending.
  std::vector<std::string> urls;

 private:
  std::mutex mutex_;
  std::unique_ptr<vantle::http::Transport> inner_ = vantle::http::NewCurlTransport();
};

// Takes the common fixture and replaces its "overrides", so a test changes single answers without
// a world file of its own.
std::string World(const nlohmann::json& overrides = nlohmann::json::array()) {
  nlohmann::json world = nlohmann::json::parse(ReadFile(corvel::testing::SourcePath("tests/corvel/commands/fixtures/world.json")));
  world["overrides"] = overrides;
  return world.dump();
}

// Runs command lines through the plugin against a stand-in service, in a fresh
// working directory that holds a valid and an invalid document.
class CommandServiceTest : public corvel::testing::EnglishFixture {
 protected:
  // The overrides come through the constructor because the service gets its world as a member,
  // before SetUp runs. The factory needs the transport and the service's settings, so it has to be
  // declared after both.
  explicit CommandServiceTest(const nlohmann::json& overrides = nlohmann::json::array())
      : service_(World(overrides), corvel::testing::SourcePath("examples").string()),
        factory_(transport_, service_.Settings()) {}

  // The context plays a user who is logged in and has chosen a space, "dev", which `list` names
  // when it gets no argument.
  void SetUp() override {
    EnglishFixture::SetUp();
    context_.apiEndpoint = service_.APIEndpoint();
    context_.orgName = "my-org";
    context_.spaceGUID = "space-guid";
    context_.spaceName = "dev";
    context_.userGUID = "user-1";
    // Remembered before the change, since the working directory belongs to the whole process.
    oldCwd_ = fs::current_path();
    // From here on relative names such as "petstore.yaml" or "out" in the tests mean files in the
    // temporary directory.
    fs::current_path(dir_.path());
    fs::copy_file(corvel::testing::SourcePath("examples") / "petstore.yaml", "petstore.yaml");
    fs::copy_file(corvel::testing::SourcePath("examples") / "invalid.yaml", "invalid.yaml");
  }
  void TearDown() override {
    // Leaves the temporary directory before `dir_` is destroyed, and gives the next test its old
    // starting point back.
    fs::current_path(oldCwd_);
    EnglishFixture::TearDown();
  }

  ServiceOutcome Run(const Args& args) {
    // Lives outside the try block, so what `FinishRun` writes to standard output is captured too.
    // Its destructor gives the stream back even if another exception passes through.
    CaptureOutput out(std::cout);
    ServiceOutcome outcome;
    try {
      // The plugin is new for each run, but the factory and the service are not: an override
      // limited to one use stays used up.
      CorvelPlugin plugin(factory_);
      plugin.Run(context_, args);
    } catch (const vantle::ExitRequest& exit) {
      outcome.status = vantle::plugin::FinishRun(exit);
    }
    outcome.out = out.str();
    return outcome;
  }

  // Declared first and therefore destroyed last, after the service and everything else.
  TempDir dir_;
  fs::path oldCwd_;
  StandInService service_;
  RecordingTransport transport_;
  corvel::api::ClientFactory factory_;
  FakePluginContext context_;
};

// ---- validate --------------------------------------------------------------

constexpr const char* kValid = "OpenAPI is valid\nOK\n";
// Just the first line of such a report. The details follow it, so tests compare the start of the
// output and not the whole.
constexpr const char* kInvalid = "The OpenAPI specification is not valid.\n";

// An invalid document is still a finished validation: the status is 0, and only the missing "OK"
// and the details set it apart from a valid one.
TEST_F(CommandServiceTest, ValidateReportsTheVerdictForEachLocationKind) {
  struct Case {
    Args args;
    std::string shown;  // the argument as the progress line shows it
    bool valid;
  };
  // The address is not known until the service runs, so it is put together here.
  const std::string localURL = service_.URL("pets.apps.localhost") + "/openapi.yaml";
  // The case below expects the URL cut to 40 bytes and "..."; a shorter one would be shown whole
  // and the expectation would not fit.
  ASSERT_GT(localURL.size(), 40u);
  const Case cases[] = {
      {{"validate", "-f", "petstore.yaml"}, "petstore.yaml", true},
      {{"validate", "-f", "invalid.yaml"}, "invalid.yaml", false},
      {{"validate", "-r", "https://specs.localhost/petstore.yaml"}, "https://specs.localhost/petstore.yaml", true},
      {{"validate", "-r", "https://specs.localhost/invalid.yaml"}, "https://specs.localhost/invalid.yaml", false},
      {{"validate", "-a", "pets"}, "pets", true},
      {{"validate", "-a", "broken"}, "broken", false},
      {{"validate", "-l", localURL}, localURL.substr(0, 40) + "...", true},
      {{"validate", "-f", "-r", "petstore.yaml"}, "petstore.yaml", true},  // the file switch wins
  };
  for (const Case& c : cases) {
    const ServiceOutcome outcome = Run(c.args);
    // The progress line adds its own three dots, so a cut argument is followed by six.
    const std::string start = " ...\nValidating OpenAPI at " + c.shown + "...\n";
    EXPECT_EQ(outcome.status, 0) << ::testing::PrintToString(c.args) << outcome.out;
    if (c.valid) {
      EXPECT_EQ(outcome.out, start + kValid) << ::testing::PrintToString(c.args);
    } else {
      // `rfind` with position 0 succeeds only at the start of the output; the details after it are
      // left open.
      EXPECT_EQ(outcome.out.rfind(start + kInvalid, 0), 0u) << ::testing::PrintToString(c.args) << outcome.out;
      EXPECT_NE(outcome.out.find("paths"), std::string::npos) << outcome.out;  // the service's details
      EXPECT_EQ(outcome.out.find("OK\n"), std::string::npos) << outcome.out;
    }
  }
}

TEST_F(CommandServiceTest, ValidateShowsLongArgumentsCutAfterFortyBytes) {
  // Exactly 40 bytes, 35 letters and the 5 of ".yaml", which is the longest argument shown whole.
  // One more letter in front makes 41, so the first 40 and "..." are shown.
  const std::string forty = std::string(35, 'a') + ".yaml";
  struct Case {
    std::string argument;
    std::string shown;
  };
  const Case cases[] = {
      {forty, forty},
      {"b" + forty, ("b" + forty).substr(0, 40) + "..."},
  };
  for (const Case& c : cases) {
    // The file exists under the full name only, so a validator handed the cut text would not find
    // it.
    fs::copy_file("petstore.yaml", c.argument);
    const ServiceOutcome outcome = Run({"validate", "-f", c.argument});
    EXPECT_EQ(outcome.status, 0);
    // The whole name reached the validator: the document was found and judged.
    EXPECT_EQ(outcome.out, " ...\nValidating OpenAPI at " + c.shown + "...\n" + kValid);
  }
}

// A file that cannot be read gets the same first line as an invalid document, but the status is 1.
// The word "FAILED" is not printed in this case.
TEST_F(CommandServiceTest, ValidateWithoutAVerdictPrintsTheReasonAndFails) {
  const ServiceOutcome outcome = Run({"validate", "-f", "missing.yaml"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out.rfind(" ...\nValidating OpenAPI at missing.yaml...\n" + std::string(kInvalid), 0), 0u)
      << outcome.out;
  EXPECT_EQ(outcome.out.find("FAILED"), std::string::npos) << outcome.out;
}

// The location is worked out first, and when that fails the command ends with "FAILED" and without
// the line about an invalid specification. The second case counts on nothing listening on port 1
// of this machine.
TEST_F(CommandServiceTest, ValidateFailuresBeforeTheValidation) {
  struct Case {
    Args args;
    std::string needle;  // part of the message after "FAILED"
  };
  const Case cases[] = {
      {{"validate", "-a", "no-such-app"}, "no-such-app"},
      {{"validate", "-l", "http://127.0.0.1:1/a%20b.yaml"}, "http://127.0.0.1:1/a%20b.yaml"},
  };
  for (const Case& c : cases) {
    const ServiceOutcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, 1) << outcome.out;
    // In both cases the location is the third argument, after the command and its switch.
    const std::string start = " ...\nValidating OpenAPI at " + c.args[2] + "...\nFAILED\n";
    EXPECT_EQ(outcome.out.rfind(start, 0), 0u) << outcome.out;
    // Finished messages are printed as they are: "%20" stays intact.
    EXPECT_NE(outcome.out.find(c.needle, start.size()), std::string::npos) << outcome.out;
  }
}

// An app without a document URL ends `-a` with the words `list` shows in its
// place, and nothing goes to the developer service.
TEST_F(CommandServiceTest, AnAppWithoutADocumentURLEndsBeforeTheService) {
  struct Case {
    Args args;
    std::string start;
  };
  const Case cases[] = {
      {{"validate", "-a", "idle"}, " ...\nValidating OpenAPI at idle...\n"},
      {{"generate", "-a", "--go", "idle"}, "Generating the 'idle' SDK for the Go platform...\n"},
  };
  for (const Case& c : cases) {
    // The record goes on from run to run, so without this the second case would also check the
    // first one's requests.
    transport_.urls.clear();
    const ServiceOutcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, c.start + "FAILED\nNo OpenAPI path set in environment variable `OPENAPI_SPEC`\n\n");
    // Looking up the application did send requests; with an empty record the loop below would
    // prove nothing.
    EXPECT_FALSE(transport_.urls.empty());
    for (const std::string& url : transport_.urls) EXPECT_EQ(url.find("devservice"), std::string::npos) << url;
  }
}

// The argument's colour is nested in the line's colour, and its reset ends both. The dots after it
// are therefore plain, and the final reset has nothing left to end.
TEST_F(CommandServiceTest, ValidateIsColouredWhenColourIsOn) {
  vantle::terminal::SetColorsForTesting(true);
  const ServiceOutcome outcome = Run({"validate", "-f", "petstore.yaml"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out,
            "\x1b[1;38m ...\x1b[0m\n"
            "\x1b[1;38mValidating OpenAPI at \x1b[1;34mpetstore.yaml\x1b[0m...\x1b[0m\n"
            "OpenAPI is valid\n"
            "\x1b[1;32mOK\x1b[0m\n");
}

// ---- generate --------------------------------------------------------------

TEST_F(CommandServiceTest, GenerateDownloadsTheArchiveForEachLocationKind) {
  // The directory has to exist beforehand: `generate` does not create it, as the "nowhere" case
  // further down shows.
  fs::create_directory("out");
  struct Case {
    Args args;
    std::string name;
    std::string platform;  // display name
    std::string archive;
  };
  const std::string localURL = service_.URL("pets.apps.localhost") + "/openapi.yaml";
  // Without a second argument the SDK takes its name from the file without its extension, or from
  // the application. With two platform switches just one counts: `--ios` before `--go` and
  // `--swift` before `--js`.
  const Case cases[] = {
      {{"generate", "-f", "--go", "petstore.yaml"}, "petstore", "Go", "petstore.zip"},
      {{"generate", "-r", "--android", "https://specs.localhost/petstore.yaml", "MyApi"}, "MyApi", "Android",
       "MyApi.zip"},
      {{"generate", "-a", "--ios", "--go", "pets"}, "pets", "iOS Swift", "pets.zip"},
      {{"generate", "-l", "--swift", "--js", localURL, "Local"}, "Local", "Swift Server", "Local.zip"},
      {{"generate", "-f", "--js", "--output", "out", "petstore.yaml", "Js"}, "Js", "Javascript", "out/Js.zip"},
  };
  for (const Case& c : cases) {
    const ServiceOutcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_EQ(outcome.out, "Generating the '" + c.name + "' SDK for the " + c.platform + " platform...\n" +
                               "The '" + c.name + "' SDK has been successfully generated and placed into " +
                               c.archive + "\nOK\n");
    EXPECT_TRUE(fs::is_regular_file(c.archive)) << c.archive;
    // Zip archives begin with the letters "PK", so this tells real content from an error page
    // saved under the name.
    EXPECT_EQ(ReadFile(c.archive).substr(0, 2), "PK") << c.archive;
  }
}

// With `--unzip` the archive is a step on the way: it is unpacked into a folder named after the
// SDK inside the target, and then removed.
TEST_F(CommandServiceTest, GenerateUnzipsIntoTheTargetAndDeletesTheArchive) {
  fs::create_directory("out");
  struct Case {
    Args args;
    std::string target;
    std::string success;
  };
  const Case cases[] = {
      {{"generate", "-f", "--go", "--unzip", "petstore.yaml", "Here"}, ".",
       "The 'Here' SDK has been successfully generated into the current directory.\n"},
      {{"generate", "-f", "--go", "--unzip", "--output", "out", "petstore.yaml", "There"}, "out",
       "The 'There' SDK has been successfully generated into `out`\n"},
  };
  for (const Case& c : cases) {
    // The SDK's name is the last argument in both cases.
    const std::string name = c.args.back();
    const ServiceOutcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_EQ(outcome.out, "Generating the '" + name + "' SDK for the Go platform...\nUnzipping the SDK into " +
                               c.target + "...\n" + c.success + "OK\n");
    EXPECT_FALSE(fs::exists(fs::path(c.target) / (name + ".zip")));
    // One generated source file and the specification show that unpacking went into the SDK's own
    // folder and not straight into the target.
    EXPECT_TRUE(fs::is_regular_file(fs::path(c.target) / name / "client.go")) << name;
    EXPECT_TRUE(fs::is_regular_file(fs::path(c.target) / name / "openapi.yaml")) << name;
  }
}

TEST_F(CommandServiceTest, GenerateRefusesNamesThatAreNoFileName) {
  // The length is given for the last name because a plain literal would end at the zero byte and
  // leave "a", which is a usable name.
  for (const std::string& name : std::vector<std::string>{"..", ".", "a/b", std::string("a\0b", 3)}) {
    const ServiceOutcome outcome = Run({"generate", "-f", "--go", "petstore.yaml", name});
    EXPECT_EQ(outcome.status, 1) << outcome.out;
    // Refused before the progress line and any request.
    EXPECT_EQ(outcome.out.rfind("FAILED\nThe SDK name '", 0), 0u) << outcome.out;
    EXPECT_NE(outcome.out.find("' cannot be used as a file name."), std::string::npos) << outcome.out;
  }
  // Here the name is derived from the document: "/.yaml" without its extension leaves nothing, and
  // an empty name is refused like the others.
  EXPECT_EQ(Run({"generate", "-f", "--go", "/.yaml"}).out.rfind("FAILED\nThe SDK name '' cannot", 0), 0u);
}

// Unlike the refused names, these fail after the progress line has been printed, so the output
// begins with it and "FAILED" comes next.
TEST_F(CommandServiceTest, GenerateFailuresEndWithStatusOne) {
  struct Case {
    Args args;
    std::string needle;
  };
  // An empty needle is found anywhere, so those two cases check the status and the shape of the
  // output but no particular message.
  const Case cases[] = {
      {{"generate", "-f", "--go", "missing.yaml"}, "missing.yaml"},
      {{"generate", "-a", "--go", "no-such-app"}, "no-such-app"},
      {{"generate", "-l", "--go", "http://127.0.0.1:1/a%20b.yaml", "Local"}, "http://127.0.0.1:1/a%20b.yaml"},
      {{"generate", "-r", "--go", "https://specs.localhost/unknown.yaml", "Unknown"}, ""},
      {{"generate", "-f", "--go", "invalid.yaml"}, ""},  // the job fails validation
      {{"generate", "-f", "--go", "--output", "nowhere", "petstore.yaml"}, "Unable to save the SDK file 'nowhere/petstore.zip'"},
  };
  for (const Case& c : cases) {
    const ServiceOutcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, 1) << outcome.out;
    // Keeps the place where the failure begins. The needle is searched from there, since the
    // progress line may contain the same name.
    const std::size_t failed = outcome.out.find("...\nFAILED\n");
    ASSERT_NE(failed, std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.rfind("Generating the '", 0), 0u) << outcome.out;
    EXPECT_NE(outcome.out.find(c.needle, failed), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("OK\n"), std::string::npos) << outcome.out;
  }
}

// The first download request gets status 200 with a body that is no archive, and that answer is
// used up after one time. Later ones get 409 with "not yet" without limit. A test therefore
// chooses its case by the number of downloads made before.
class GenerateWithBrokenDownloadTest : public CommandServiceTest {
 protected:
  GenerateWithBrokenDownloadTest()
      : CommandServiceTest(nlohmann::json::array({{{"method", "GET"},
                                                   {"service", "devservice"},
                                                   {"path", "/corvel/api/generator/*/download"},
                                                   {"status", 200},
                                                   {"body", "this is no zip archive"},
                                                   {"times", 1}},
                                                  {{"method", "GET"},
                                                   {"service", "devservice"},
                                                   {"path", "/corvel/api/generator/*/download"},
                                                   {"status", 409},
                                                   {"body", {{"message", "not yet"}}}}})) {}
};

// What is no zip archive is refused as the download ends, before any unpacking,
// and the earlier archive stays.
TEST_F(GenerateWithBrokenDownloadTest, ABodyThatIsNoArchiveFailsTheDownload) {
  // Lies at the very path the download would be saved to, so the last check can show that it was
  // not overwritten.
  WriteFile("Broken.zip", "the earlier archive");
  const ServiceOutcome outcome = Run({"generate", "-f", "--go", "--unzip", "petstore.yaml", "Broken"});
  EXPECT_EQ(outcome.status, 1);
  // The 22 bytes are the length of "this is no zip archive". No line about unzipping appears,
  // although `--unzip` was given.
  EXPECT_EQ(outcome.out,
            "Generating the 'Broken' SDK for the Go platform...\n"
            "FAILED\n"
            "The download of 'Broken.zip' is not a complete zip archive (22 bytes, Content-Type text/plain; "
            "charset=utf-8): "
            "not a zip archive\n\n");
  EXPECT_EQ(ReadFile("Broken.zip"), "the earlier archive");
}

TEST_F(GenerateWithBrokenDownloadTest, ADownloadThatStaysUnfinishedIsReported) {
  // The outcome does not matter here; the run is needed so that the next one meets the 409
  // answers.
  Run({"generate", "-f", "--go", "petstore.yaml", "First"});  // takes the one broken archive
  const ServiceOutcome outcome = Run({"generate", "-f", "--go", "petstore.yaml", "Late"});
  EXPECT_EQ(outcome.status, 1);
  // The text is compared up to the backquote where the suggested command begins; the rest is left
  // open.
  EXPECT_EQ(outcome.out.rfind("Generating the 'Late' SDK for the Go platform...\nFAILED\n"
                              "The Corvel job is not complete and is taking longer than expected.\nTry `",
                              0),
            0u)
      << outcome.out;
  // Giving up on the job must leave no file behind under the SDK's name.
  EXPECT_FALSE(fs::exists("Late.zip"));
}

// ---- list ------------------------------------------------------------------

constexpr const char* kLegend =
    "The apps with a `✓` indicate the app's OpenAPI is ready for SDK generation.\n"
    "The apps with an `X` indicate the app's OpenAPI has issues and\n"
    "may not be ready for SDK generation.\n\n";

TEST_F(CommandServiceTest, ListPrintsTheLegendAndTheTable) {
  ServiceOutcome outcome = Run({"list"});
  EXPECT_EQ(outcome.status, 0);
  // Without an argument the space's name comes from the context, "dev". The two extra line breaks
  // belong to the text before the table.
  const std::string start = "Getting apps from dev...\n" + std::string(kLegend) + "Here are the apps in dev:\n\n\n";
  // An assertion and not an expectation: the table is cut out behind this beginning, which makes
  // sense only if it is there.
  ASSERT_EQ(outcome.out.rfind(start, 0), 0u) << outcome.out;
  const std::string table = outcome.out.substr(start.size());
  for (const char* needle : {"pets", "broken", "idle", "STARTED", "STOPPED"}) {
    EXPECT_NE(table.find(needle), std::string::npos) << needle << "\n" << table;
  }
  // URLs are shown on request only, so no address may appear in the plain listing.
  EXPECT_EQ(table.find("http"), std::string::npos) << table;

  outcome = Run({"list", "--url"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.out.find("/openapi.yaml"), std::string::npos) << outcome.out;
}

// An empty space is a success with a message of its own. An unknown space fails before the line
// "Getting apps", whereas a space whose application's environment cannot be read fails after it.
TEST_F(CommandServiceTest, ListOutcomesForOtherSpaces) {
  struct Case {
    Args args;
    int status;
    std::string start;
  };
  const Case cases[] = {
      {{"list", "empty"}, 0, "Getting apps from empty...\nThere are no apps in empty\n"},
      {{"list", "other-space"}, 1, "Getting apps from other-space...\nFAILED\n"},  // its env cannot be read
      {{"list", "nowhere"}, 1, "FAILED\n"},
  };
  for (const Case& c : cases) {
    const ServiceOutcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, c.status) << outcome.out;
    EXPECT_EQ(outcome.out.rfind(c.start, 0), 0u) << outcome.out;
    // A successful listing is compared whole; after a failure the message is left open and only
    // the beginning is fixed.
    if (c.status == 0) {
      EXPECT_EQ(outcome.out, c.start);
    }
  }
  // The one thing required of that message is that it names the space asked for.
  EXPECT_NE(Run({"list", "nowhere"}).out.find("nowhere"), std::string::npos);
}

// The empty space keeps the output to two lines, so all its bytes can be compared. As with
// `validate`, the name's reset also ends the colour of the line round it.
TEST_F(CommandServiceTest, ListLegendIsColouredWhenColourIsOn) {
  vantle::terminal::SetColorsForTesting(true);
  const ServiceOutcome outcome = Run({"list", "empty"});
  EXPECT_EQ(outcome.out,
            "\x1b[1;38mGetting apps from \x1b[1;34mempty\x1b[0m...\x1b[0m\n"
            "There are no apps in \x1b[1;34mempty\x1b[0m\n");
}

}  // namespace
}  // namespace corvel::commands
