/*
 * Checks documents split over several files, from disk and from a local server, as well as
 * references that are refused and input without an end. Most tests run the program as a child
 * process; one posts straight to the service to show what the root file gives by itself. Each test
 * starts with its own copy of the example folder.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>

#include "e2e/document_server.hpp"
#include "e2e/example_world.hpp"

namespace corvel::e2e {
namespace {

using corvel::testing::ReadFile;

// examples/multi-file: openapi.yaml refers to paths/pets.yaml and
// schemas/pet.yaml, which refer to each other and back to the root.
class MultiFileE2ETest : public E2ETest {
 protected:
  void SetUp() override {
    E2ETest::SetUp();
    // Copies the folder's contents, not the folder, so openapi.yaml lies directly in the working
    // directory.
    std::filesystem::copy(ExampleWorld::Examples() / "multi-file", Work(), std::filesystem::copy_options::recursive);
  }
};

TEST_F(MultiFileE2ETest, ValidatesThroughCorvelFromAFileAndFromALocalServer) {
  const ProcessOutcome file = Corvel({"validate", "-f", "openapi.yaml"});
  EXPECT_EQ(file.out, " ...\nValidating OpenAPI at openapi.yaml...\nOpenAPI is valid\nOK\n");
  EXPECT_EQ(file.status, 0);

  const std::filesystem::path examples = ExampleWorld::Examples() / "multi-file";
  // The paths mirror the folder layout, because relative references resolve against the root's
  // URL: paths/pets.yaml becomes /api/paths/pets.yaml.
  const DocumentServer local({
      {"/api/openapi.yaml", ReadFile(examples / "openapi.yaml"), "text/yaml"},
      {"/api/paths/pets.yaml", ReadFile(examples / "paths" / "pets.yaml"), "text/yaml"},
      {"/api/schemas/pet.yaml", ReadFile(examples / "schemas" / "pet.yaml"), "text/yaml"},
  });
  const std::string url = local.URL("/api/openapi.yaml");
  const ProcessOutcome served = Corvel({"validate", "-l", url});
  // URLs are shown up to 40 characters. With a five-digit port this one has 22 + 17 = 39 and
  // appears whole.
  const std::string shown = url.size() <= 40 ? url : url.substr(0, 40) + "...";
  EXPECT_EQ(served.out, " ...\nValidating OpenAPI at " + shown + "...\nOpenAPI is valid\nOK\n");
  EXPECT_EQ(served.status, 0);
}

TEST_F(MultiFileE2ETest, GeneratesThroughCorvel) {
  const ProcessOutcome outcome = Corvel({"generate", "openapi.yaml", "-f", "--go"});
  EXPECT_EQ(outcome.status, 0) << outcome.out;
  EXPECT_TRUE(std::filesystem::exists(Work() / "openapi.zip")) << outcome.out;
}

// Bypasses the program, so nothing gathers the referenced files. This confirms that the successes
// above depend on more than the root file.
TEST_F(MultiFileE2ETest, TheRootFileAloneFailsAtTheService) {
  httplib::Client client("127.0.0.1", LocalPort());
  const httplib::Headers headers = {
      {"Host", "devservice.us-south.localhost:" + std::to_string(LocalPort())},
      {"Authorization", "Bearer " + ExampleWorld::AccessToken()},
  };
  const httplib::MultipartFormDataItems form = {
      {"file", ReadFile(Work() / "openapi.yaml"), "openapi.yaml", "application/octet-stream"}};
  const auto response = client.Post("/corvel/api/validate/upload", headers, form);
  ASSERT_TRUE(response);
  // An invalid document is still an answered request: the verdict is in the body, not in the HTTP
  // status.
  EXPECT_EQ(response->status, 200);
  EXPECT_NE(response->body.find("\"FAIL\""), std::string::npos) << response->body;
  EXPECT_NE(response->body.find("paths/pets.yaml"), std::string::npos) << response->body;
}

TEST_F(MultiFileE2ETest, ARefusedReferenceEndsTheRunBeforeAnythingIsSent) {
  struct Case {
    std::string ref;     // as written in the document, YAML double-quoted
    std::string shown;   // the refusal's line
  };
  // canonical() resolves symbolic links, which the temporary directory's path may contain, to
  // match the folder named in the refusal. In the second case C++ leaves \e and \r as YAML
  // escapes, and the YAML parser turns them into control characters.
  const Case cases[] = {
      {"../../.docker/config.json",
       "$ref '../../.docker/config.json' leaves the folder of the document, " +
           std::filesystem::canonical(Work()).string() +
           " (references stay below the working directory when the document is below it, otherwise below the "
           "document's own folder; run from a folder that holds both files to let it through)"},
      // Escape sequences that would erase the line and write over it show as text.
      {"\\e[2K\\rOK.yaml", "$ref '\\x1b[2K\\rOK.yaml' holds a control character"},
  };
  for (const Case& c : cases) {
    // Overwritten for each case; the reference is placed between YAML double quotes, where escapes
    // are interpreted.
    corvel::testing::WriteFile(Work() / "refused.yaml", "openapi: 3.0.3\ninfo: {title: t, version: '1'}\npaths:\n"
                                                        "  /x: {$ref: \"" + c.ref + "\"}\n");
    const ProcessOutcome outcome = Corvel({"validate", "-f", "refused.yaml"});
    EXPECT_EQ(outcome.out, " ...\nValidating OpenAPI at refused.yaml...\nFAILED\nrefused.yaml: " + c.shown + "\n\n");
    EXPECT_EQ(outcome.status, 1);
  }
}

TEST_F(MultiFileE2ETest, ARootThatIsNoRegularFileIsReadOnlyUpToTheCap) {
  // /dev/zero never reports an end, so the size limit is what stops the read: 256 * 1024 * 1024 =
  // 268435456 bytes. The SDK name is the path without its slashes, "devzero".
  const ProcessOutcome outcome = Corvel({"generate", "--go", "-f", "/dev/zero"});
  EXPECT_EQ(outcome.out,
            "Generating the 'devzero' SDK for the Go platform...\nFAILED\n"
            "Unable to retrieve the OpenAPI definition from local file '/dev/zero':\n"
            "read /dev/zero: the file is larger than the limit of 268435456 bytes (256 MiB)\n\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_FALSE(std::filesystem::exists(Work() / "devzero.zip"));
}

}  // namespace
}  // namespace corvel::e2e
