/*
 * Runs `generate` as a child process and compares its exit status, its exact output and the files
 * it leaves in the working directory. The tests are mostly tables of cases run one after another
 * in the same directory, so a case sees what earlier ones wrote. Expected output is put together
 * from Generating() and the text particular to the case.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/document_server.hpp"
#include "e2e/example_world.hpp"

namespace corvel::e2e {
namespace {

using corvel::testing::ReadFile;
namespace fs = std::filesystem;

// Puts the example documents into the fresh working directory, after the base class has checked
// the service and written the login state.
class GenerateE2ETest : public E2ETest {
 protected:
  void SetUp() override {
    E2ETest::SetUp();
    CopyExampleDocuments();
  }
};

// The heading that precedes a run's result, without colour. Failures found before generation
// starts do not print it, as the case with the name '..' shows.
std::string Generating(const std::string& name, const std::string& platform) {
  return "Generating the '" + name + "' SDK for the " + platform + " platform...\n";
}

TEST_F(GenerateE2ETest, EachLocationKindLeavesTheArchive) {
  fs::create_directory(Work() / "out");  // the output directory must exist
  // Must stay alive until the loop ends, since the `-l` case has its document fetched from here.
  const DocumentServer local({{"/api-docs", ReadFile(ExampleWorld::Examples() / "petstore.json"), "application/json"}});
  struct Case {
    std::vector<std::string> args;
    std::string name;
    std::string platform;
    std::string archive;  // relative to the working directory
  };
  // Without a name argument the SDK is named after the location: petstore.yaml gives "petstore",
  // an app its own name, and a local URL "localOpenAPISpec". The `-l` case passes both --ios and
  // --go and expects iOS Swift alone. Archive names differ from case to case, so that a file left
  // by an earlier case cannot satisfy a later check.
  const Case cases[] = {
      {{"generate", "petstore.yaml", "-f", "--go"}, "petstore", "Go", "petstore.zip"},
      {{"generate", "https://specs.localhost/petstore.json", "MyApi", "-r", "--android"}, "MyApi", "Android",
       "MyApi.zip"},
      {{"generate", "orders-node", "-a", "--js"}, "orders-node", "Javascript", "orders-node.zip"},
      {{"generate", local.URL("/api-docs"), "-l", "--ios", "--go"}, "localOpenAPISpec", "iOS Swift",
       "localOpenAPISpec.zip"},
      {{"generate", "petstore.yaml", "Server", "-f", "--swift", "--output", "out"}, "Server", "Swift Server",
       "out/Server.zip"},
  };
  for (const Case& c : cases) {
    const ProcessOutcome outcome = Corvel(c.args);
    EXPECT_EQ(outcome.status, 0) << ::testing::PrintToString(c.args) << outcome.err;
    EXPECT_EQ(outcome.out, Generating(c.name, c.platform) + "The '" + c.name +
                               "' SDK has been successfully generated and placed into " + c.archive + "\nOK\n");
    // Fatal, because the next line reads the file.
    ASSERT_TRUE(fs::is_regular_file(Work() / c.archive)) << c.archive;
    // The four bytes that open a zip archive's first local file header. This tells an archive
    // from, say, an error page saved under its name.
    EXPECT_EQ(ReadFile(Work() / c.archive).substr(0, 4), std::string("PK\x03\x04", 4)) << c.archive;
  }
}

TEST_F(GenerateE2ETest, UnzipLeavesTheTreeAndDeletesTheArchive) {
  fs::create_directory(Work() / "sdk");
  struct Case {
    std::vector<std::string> args;
    std::string target;
    std::string success;
    std::string source;  // the generated source file inside the SDK folder
  };
  // The wording depends on the target: "." is reported as the current directory, another folder by
  // its name in backquotes.
  const Case cases[] = {
      {{"generate", "petstore.yaml", "PetStore", "-f", "--go", "--unzip"}, ".",
       "The 'PetStore' SDK has been successfully generated into the current directory.\n", "client.go"},
      {{"generate", "petstore.yaml", "Pets", "-f", "--js", "--unzip", "--output", "sdk"}, "sdk",
       "The 'Pets' SDK has been successfully generated into `sdk`\n", "index.js"},
  };
  for (const Case& c : cases) {
    // Relies on the SDK name being the third argument in each case above.
    const std::string name = c.args[2];
    const ProcessOutcome outcome = Corvel(c.args);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The generated source file stands for the platform: client.go means Go, and the other case is
    // Javascript. A case for a third platform needs its own branch here.
    const std::string platform = c.source == "client.go" ? "Go" : "Javascript";
    EXPECT_EQ(outcome.out, Generating(name, platform) + "Unzipping the SDK into " + c.target + "...\n" + c.success +
                               "OK\n");
    const fs::path tree = Work() / c.target / name;
    EXPECT_FALSE(fs::exists(Work() / c.target / (name + ".zip")));
    EXPECT_TRUE(fs::is_regular_file(tree / "README.md"));
    // The SDK carries the document it was made from, byte for byte.
    EXPECT_EQ(ReadFile(tree / "openapi.yaml"), ReadFile(Work() / "petstore.yaml"));
    EXPECT_NE(ReadFile(tree / c.source).find("listPets"), std::string::npos) << ReadFile(tree / c.source);
  }
}

TEST_F(GenerateE2ETest, ColouredOutput) {
  fs::create_directory(Work() / "o");
  const ProcessOutcome outcome = Corvel({"generate", "petstore.yaml", "-f", "--go", "--unzip", "--output", "o"}, true);
  EXPECT_EQ(outcome.status, 0);
  // Compared with its escape sequences. The reset after a highlighted name also ends the style
  // opened at the start of the line, so the words that follow it are plain.
  EXPECT_EQ(outcome.out,
            "\x1b[1;38mGenerating the '\x1b[1;34mpetstore\x1b[0m' SDK for the \x1b[1;34mGo\x1b[0m platform...\x1b[0m\n"
            "\x1b[1;38mUnzipping the SDK into \x1b[1;34mo\x1b[0m...\x1b[0m\n"
            "The '\x1b[1;34mpetstore\x1b[0m' SDK has been successfully generated into `\x1b[1;34mo\x1b[0m`\n"
            "\x1b[1;32mOK\x1b[0m\n");
}

TEST_F(GenerateE2ETest, FailuresEndWithStatusOneAndLeaveNoArchive) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // The first two cases fail after the heading is printed, the third before it, because '..' is
  // refused as a name.
  const Case cases[] = {
      {{"generate", "invalid.yaml", "-f", "--go"}, Generating("invalid", "Go") +
           "FAILED\nThe OpenAPI specification is not valid.\n/info: missing property 'title'\n\n"},
      {{"generate", "no-such-app", "-a", "--go"}, Generating("no-such-app", "Go") + "FAILED\nno-such-app does not exist in this space\n\n"},
      {{"generate", "petstore.yaml", "..", "-f", "--go"},
       "FAILED\nThe SDK name '..' cannot be used as a file name. Give a name with GENERATED_SDK_NAME.\n\n"},
  };
  for (const Case& c : cases) {
    const ProcessOutcome outcome = Corvel(c.args);
    EXPECT_EQ(outcome.status, 1) << ::testing::PrintToString(c.args);
    EXPECT_EQ(outcome.out, c.out) << ::testing::PrintToString(c.args);
  }
  // One sweep covers the cases above: the directory started with YAML documents alone, so a .zip
  // here would come from a failed run.
  for (const auto& entry : fs::directory_iterator(Work())) {
    EXPECT_NE(entry.path().extension(), ".zip") << entry.path();
  }
}

TEST_F(GenerateE2ETest, UsageFailures) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // A bare `generate` gets no message of its own, just the help. The other two lack the location
  // flag and the platform flag in turn.
  const Case cases[] = {
      {{"generate"}, ""},
      {{"generate", "petstore.yaml", "--go"}, "You must provide a LOCATION FLAG, '-a' '-f' '-l' or '-r'\n"},
      {{"generate", "petstore.yaml", "-f"}, "No platform flag provided\n"},
  };
  // Taken from the program itself, so the test checks that the help is appended, not how it is
  // worded.
  const std::string help = Corvel({"generate", "help"}).out;
  for (const Case& c : cases) {
    const ProcessOutcome outcome = Corvel(c.args);
    EXPECT_EQ(outcome.status, 1) << ::testing::PrintToString(c.args);
    EXPECT_EQ(outcome.out, "FAILED\nIncorrect Usage.\n\n" + c.message + help) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace corvel::e2e
