// The developer service of the stand-in: validation and SDK generation jobs.
#include <gtest/gtest.h>

#include "stand_in.hpp"
#include "test_world.hpp"

namespace corvel::devservice::testing {
namespace {

constexpr const char* kHost = "devservice.us-south.localhost";

class DeveloperService : public ::testing::Test {
 protected:
  StandIn standIn_{kWorld};
  HeaderList auth_ = Bearer("token-ada");
  // The token of auth_ plus the origin header that a submit needs. Polls and downloads do without
  // that header and use auth_.
  HeaderList submitHeaders_ = {{"Authorization", "Bearer token-ada"}, {"x-codegen-origin", "cli"}};

  // Every call is a real request and counts as a poll, so it can move the job to its next stage.
  // Call it once per expected stage and not just to look. If the answer has no string under
  // "status", the conversion throws and the test fails.
  std::string Status(const std::string& jobId) {
    return standIn_.Send("GET", kHost, "/corvel/api/generator/" + jobId + "/status", auth_).JsonBody()["status"];
  }
  // The path of an absolute job URL handed out by the service.
  std::string PathOf(const std::string& url) {
    const std::string origin = std::string("http://") + kHost + ":" + std::to_string(standIn_.Port());
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. It is an EXPECT because the ASSERT macros return without a value and do not compile in
    // a function that returns a string.
    EXPECT_EQ(url.rfind(origin, 0), 0u) << url;
    return url.substr(origin.size());
  }
};

TEST_F(DeveloperService, ValidationPassesFailsOrRefusesTheText) {
  struct Case {
    const char* how;  // "upload", "raw" or "url"
    std::string content;
    int status;
    const char* verdict;  // "PASS", "FAIL", or nullptr for a parse error
  };
  const std::string appUrl = "https://pets.apps.localhost:" + std::to_string(standIn_.Port()) + "/openapi.yaml";
  const Case cases[] = {
      {"upload", kValidYaml, 200, "PASS"},
      {"upload", kInvalidYaml, 200, "FAIL"},
      {"raw", kValidYaml, 200, "PASS"},
      {"raw", R"({"openapi": "3.0.0", "info": {"title": "t"}, "paths": {}})", 200, "FAIL"},
      {"raw", "paths: [unclosed", 400, nullptr},
      {"raw", "just a sentence", 400, nullptr},
      {"url", appUrl, 200, "PASS"},
      {"url", "https://specs.localhost/pets.json", 200, "PASS"},
      {"url", "https://specs.localhost/broken.yaml", 200, "FAIL"},
      {"url", "https://example.com/nowhere.yaml", 400, nullptr},
  };
  for (const auto& c : cases) {
    Answer answer;
    // The field is a plain char pointer; without the std::string the comparison would be between
    // addresses, not texts.
    if (std::string(c.how) == "upload") {
      answer = standIn_.Upload(kHost, "/corvel/api/validate/upload", "specs/pets.yaml", c.content, auth_);
    } else if (std::string(c.how) == "raw") {
      answer = standIn_.Send("POST", kHost, "/corvel/api/validate/raw", auth_, c.content, "text/x-yaml; charset=utf-8");
    } else {
      // The URL goes into the query unescaped, which works as long as a case holds no character
      // such as & or # that would end the value early.
      answer = standIn_.Send("POST", kHost, "/corvel/api/validate?url=" + c.content, auth_);
    }
    SCOPED_TRACE(std::string(c.how) + ": " + c.content.substr(0, 40));
    ASSERT_EQ(answer.status, c.status) << answer.body;
    const Json body = answer.JsonBody();
    if (c.verdict == nullptr) {
      // A CorvelParseError: a message and errors with the four fields.
      EXPECT_TRUE(body["message"].is_string());
      ASSERT_EQ(body["errors"].size(), 1u);
      for (const char* key : {"code", "field", "message", "resource"}) EXPECT_TRUE(body["errors"][0][key].is_string());
      continue;
    }
    EXPECT_EQ(body["status"], c.verdict);
    const Json& errors = body["details"]["errors"];
    // The verdict and the list must agree: PASS comes with no errors, FAIL with at least one. On
    // PASS the loop below therefore has nothing to visit.
    EXPECT_EQ(errors.empty(), std::string(c.verdict) == "PASS");
    for (const auto& error : errors) {
      EXPECT_TRUE(error["path"].is_string());
      EXPECT_TRUE(error["keyword"].is_string());
    }
  }
}

TEST_F(DeveloperService, JobMovesThroughItsStagesByPollsAndItsArchiveUnzips) {
  const Answer submit = standIn_.Send("POST", kHost, "/corvel/api/generator/PetShop/go", submitHeaders_, kValidYaml,
                                      "text/x-yaml; charset=utf-8");
  ASSERT_EQ(submit.status, 202) << submit.body;
  const Json job = submit.JsonBody()["job"];
  const std::string id = job["id"];
  const std::string download = PathOf(job["url"]);
  EXPECT_EQ(download, "/corvel/api/generator/" + id + "/download");
  EXPECT_TRUE(job["docs"].is_string());

  // Asked before the first poll, so there is no archive yet and the answer is 409. The download
  // does not count as a poll, or the first status below would already be VALIDATING_SPEC.
  EXPECT_EQ(standIn_.Send("GET", kHost, download, auth_).status, 409);
  // The fixture asks for one poll not started, one validating and two running.
  for (const char* expected : {"NOT_STARTED", "VALIDATING_SPEC", "RUNNING", "RUNNING", "FINISHED", "FINISHED"}) {
    EXPECT_EQ(Status(id), expected);
  }
  const Answer archive = standIn_.Send("GET", kHost, download, auth_);
  ASSERT_EQ(archive.status, 200);
  EXPECT_EQ(archive.contentType, "application/zip");
  const auto entries = UnzipEntries(archive.body);
  std::vector<std::string> names;
  for (const auto& [name, content] : entries) names.push_back(name);
  // Comparing vectors checks the order as well as the names. The indexes below depend on it: 1 is
  // the README, 2 the document, 3 the client source.
  EXPECT_EQ(names, (std::vector<std::string>{"PetShop/", "PetShop/README.md", "PetShop/openapi.yaml",
                                             "PetShop/client.go"}));
  // The archive holds the submitted text unchanged, not a rewritten form of the parsed tree.
  EXPECT_EQ(entries[2].second, kValidYaml);
  EXPECT_NE(entries[3].second.find("func (c *Client) ListPets("), std::string::npos);
  EXPECT_NE(entries[3].second.find("func (c *Client) DeletePet("), std::string::npos);
  EXPECT_NE(entries[1].second.find("| `DeletePet` | DELETE | `/pets/{petId}` |"), std::string::npos);
}

TEST_F(DeveloperService, EveryWayOfSubmittingCreatesAJob) {
  struct Case {
    const char* what;
    Answer answer;
    // The prefix that the archive entries must share. It shows how a name becomes a folder:
    // "From%20Upload" is decoded and its space turned into an underscore, and the decoded
    // "../../evil" ends as "_.._evil", a single folder name without slashes.
    const char* folder;
  };
  // The requests are sent while this table is being filled, from top to bottom, so all four jobs
  // exist before the loop below polls the first.
  const Case cases[] = {
      {"url", standIn_.Send("POST", kHost, "/corvel/api/generator/js", submitHeaders_,
                            R"({"name": "FromUrl", "options": {}, "swaggerUrl": "https://specs.localhost/pets.json"})",
                            "application/json"),
       "FromUrl/"},
      {"upload", standIn_.Upload(kHost, "/corvel/api/generator/upload/android?name=From%20Upload", "pets.yaml",
                                 kValidYaml, submitHeaders_),
       "From_Upload/"},
      // "upload" is a fine SDK name too: without a multipart body the path names the SDK.
      {"content named upload", standIn_.Send("POST", kHost, "/corvel/api/generator/upload/ios_swift", submitHeaders_,
                                             kValidYaml, "text/x-yaml; charset=utf-8"),
       "upload/"},
      {"a name that climbs", standIn_.Send("POST", kHost, "/corvel/api/generator/..%2F..%2Fevil/server_swift",
                                           submitHeaders_, kValidYaml, "text/x-yaml; charset=utf-8"),
       "_.._evil/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.answer.status, 202) << c.answer.body;
    const std::string id = c.answer.JsonBody()["job"]["id"];
    // The condition does the polling, so the body stays empty. A job that goes well reports
    // FINISHED on its fifth poll; the limit of ten keeps a stuck job from looping for ever.
    for (int poll = 0; poll < 10 && Status(id) != "FINISHED"; ++poll) {
    }
    const Answer archive = standIn_.Send("GET", kHost, PathOf(c.answer.JsonBody()["job"]["url"]), auth_);
    const auto entries = UnzipEntries(archive.body);
    ASSERT_FALSE(entries.empty());
    for (const auto& [name, content] : entries) EXPECT_EQ(name.rfind(c.folder, 0), 0u) << name;
  }
}

// The document can be fetched and parsed, so the submit is accepted with 202. Its faults come to
// light only when the polls reach the end of validation, and the job then stops instead of
// running.
TEST_F(DeveloperService, AnInvalidDocumentEndsTheJobWithMessagesAndNoArchive) {
  const Answer submit = standIn_.Send("POST", kHost, "/corvel/api/generator/go", submitHeaders_,
                                      R"({"name": "Bad", "options": {}, "swaggerUrl": "https://specs.localhost/broken.yaml"})",
                                      "application/json");
  ASSERT_EQ(submit.status, 202);
  const std::string id = submit.JsonBody()["job"]["id"];
  EXPECT_EQ(Status(id), "NOT_STARTED");
  EXPECT_EQ(Status(id), "VALIDATING_SPEC");
  // The third poll is sent by hand because Status() drops the messages, and asking again for them
  // would be a further poll.
  const Json status = standIn_.Send("GET", kHost, "/corvel/api/generator/" + id + "/status", auth_).JsonBody();
  EXPECT_EQ(status["status"], "VALIDATION_FAILED");
  ASSERT_FALSE(status["messages"].empty());
  EXPECT_TRUE(status["messages"][0]["message"].is_string());
  // The answer is 404 and not the 409 of an unfinished job, since waiting longer will not bring an
  // archive.
  EXPECT_EQ(standIn_.Send("GET", kHost, PathOf(submit.JsonBody()["job"]["url"]), auth_).status, 404);
}

TEST_F(DeveloperService, RefusesIncompleteSubmits) {
  struct Case {
    const char* what;
    HeaderList headers;
    const char* target;
    const char* body;
    int status;
    // Every case expects 400, so this part of the message is what proves that the request was
    // refused for the intended reason.
    const char* messagePart;
  };
  const Case cases[] = {
      {"no origin header", auth_, "/corvel/api/generator/Name/go", kValidYaml, 400, "x-codegen-origin"},
      {"unknown platform", submitHeaders_, "/corvel/api/generator/Name/cobol", kValidYaml, 400, "cobol"},
      {"unparsable text", submitHeaders_, "/corvel/api/generator/Name/go", "a: [", 400, "parse"},
      {"descriptor without URL", submitHeaders_, "/corvel/api/generator/go", R"({"name": "x"})", 400, "descriptor"},
      {"unknown document URL", submitHeaders_, "/corvel/api/generator/go",
       R"({"name": "x", "swaggerUrl": "https://nowhere.localhost/a.yaml"})", 400, "nowhere"},
  };
  for (const auto& c : cases) {
    const Answer answer = standIn_.Send("POST", kHost, c.target, c.headers, c.body, "application/json");
    EXPECT_EQ(answer.status, c.status) << c.what;
    EXPECT_NE(answer.JsonBody()["message"].get<std::string>().find(c.messagePart), std::string::npos)
        << c.what << ": " << answer.body;
  }
  // With a good token, an id that no submit handed out is simply not found.
  EXPECT_EQ(standIn_.Send("GET", kHost, "/corvel/api/generator/unknown-job/download", auth_).status, 404);
}

}  // namespace
}  // namespace corvel::devservice::testing
