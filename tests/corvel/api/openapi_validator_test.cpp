/*
 * Runs the OpenAPI validator client against a stub HTTP server and checks what each answer,
 * transport failure or token refresh leaves in the verdict. The fixture aims a validator at the
 * stub through its endpoint settings. A test usually registers the answer for a path first, then
 * calls Validate with a URL, a served document or a file, and reads the verdict or the requests
 * the stub recorded. The refresh result and its call counter live in the fixture and are shared
 * with the validator's callback.
 */
#include "corvel/api/openapi_validator.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corvel/models/developer_service.hpp"
#include "stub_server.hpp"

namespace corvel::api {
namespace {

using testing::Answer;
using testing::QuotedInForm;
using testing::StubServer;

class ValidatorTest : public ::testing::Test {
 protected:
  void SetUp() override { validator = ValidatorAimedAt(server.URL()); }

  // The callback captures the fixture and reads refreshResult only when it runs, so a test can
  // change the result after SetUp has built the validator. The returned validator must not outlive
  // the fixture.
  std::unique_ptr<OpenAPIValidator> ValidatorAimedAt(const std::string& url) {
    return NewOpenAPIValidator(*transport, testing::kAPIEndpoint, "acme", "bearer abc", [this] {
      ++refreshCalls;
      return refreshResult;
    }, testing::SettingsAimedAt(url));
  }

  StubServer server;
  std::unique_ptr<vantle::http::Transport> transport = vantle::http::NewCurlTransport();
  vantle::Result<std::string> refreshResult = std::string("bearer fresh");
  int refreshCalls = 0;
  // Declared last and so destroyed first, before the transport it was built on and the refresh
  // members its callback uses. Keep that order when adding members.
  std::unique_ptr<OpenAPIValidator> validator;
};

// What each answer of the service leaves in the verdict; the words for it are
// the commands' (tests/corvel/commands/service_text_test.cpp).
TEST_F(ValidatorTest, EveryAnswerOfTheServiceHasItsVerdict) {
  // Valid and judged are separate: a FAIL is a judgement on the document, while a 500 says nothing
  // about it. Both cases are invalid, but only the first is judged.
  struct Case {
    int status;
    std::string body;
    bool valid;
    bool judged;
    bool decodeErrors;  // what did not decode is in `errors`
  };
  const std::string notJSON = "<html>Service Unavailable</html>";
  // The status is matched exactly, so "pass" is judged but not valid. Only 200 can carry a PASS:
  // the same body under 201 gives no judgement. A 400 judges the document only if its body
  // decodes. Details of the wrong type leave a PASS standing but add a decode error.
  const std::vector<Case> cases{
      {200, R"({"status": "PASS", "details": {"errors": [], "warnings": []}})", true, true, false},
      {200, R"({"status": "PASS", "details": "unexpected"})", true, true, true},
      {200, R"({"status": "pass"})", false, true, false},
      {200, R"({"status": "FAIL", "details": {"errors": [{"path": "/info", "keyword": "required"}], "warnings": []}})",
       false, true, false},
      {200, notJSON, false, false, true},
      {201, R"({"status": "PASS"})", false, false, false},
      {404, "", false, false, true},
      {400, notJSON, false, false, true},
      {400, R"({"message": "Spec is not valid", "errors": [{"code": "c1", "field": "f1", "message": "m1"}]})", false,
       true, false},
      {500, R"({"message": "validator crashed", "cfInstance": "3"})", false, false, false},
      {500, notJSON, false, false, true},
      {503, R"({"message": "maintenance"})", false, false, false},
  };
  for (const auto& c : cases) {
    // The same route is registered again in each round, so the checks below rely on the new answer
    // taking the place of the previous one.
    server.On("POST", "/corvel/api/validate", Answer{c.status, c.body});
    const Verdict verdict = validator->Validate(DocumentURL{"https://docs.example/spec.json"});
    const std::string label = std::to_string(c.status) + " " + c.body;
    EXPECT_EQ(verdict.status, c.status) << label;
    EXPECT_EQ(verdict.Valid(), c.valid) << label;
    EXPECT_EQ(verdict.Judged(), c.judged) << label;
    // A decoded 500 or 503 leaves this list empty; its message is kept in serviceError instead.
    EXPECT_EQ(!verdict.errors.empty(), c.decodeErrors) << label;
    EXPECT_FALSE(verdict.limitReached || verdict.refreshFailed) << label;
  }
}

TEST_F(ValidatorTest, TheVerdictKeepsEveryFieldTheServiceSent) {
  server.On("POST", "/corvel/api/validate",
            Answer{200, R"({"status": "FAIL", "details": {"errors": [{"path": "/paths/~1pets/get",
                           "keyword": "required", "message": "responses is required"}], "warnings": [{"message": "w"}]}})"});
  const Verdict judged = validator->Validate(DocumentURL{"u"});
  EXPECT_EQ(judged.answer.Status, "FAIL");
  ASSERT_TRUE(judged.answer.Details.Errors);
  // ASSERT rather than EXPECT, because front() on an empty list would be undefined behaviour.
  ASSERT_EQ(judged.answer.Details.Errors->size(), 1u);
  EXPECT_EQ(judged.answer.Details.Errors->front().Path, "/paths/~1pets/get");
  EXPECT_EQ(judged.answer.Details.Errors->front().Keyword, "required");
  EXPECT_EQ(judged.answer.Details.Errors->front().Message, "responses is required");
  ASSERT_TRUE(judged.answer.Details.Warnings);
  EXPECT_EQ(judged.answer.Details.Warnings->front().Message, "w");

  // The status picks the member that is filled: the 200 above went into answer, this 400 goes into
  // parseErrors and the 503 below into serviceError.
  server.On("POST", "/corvel/api/validate",
            Answer{400, R"({"message": "bad", "errors": [{"code": "c", "field": "f", "message": "m", "resource": "r"}]})"});
  const Verdict unparsed = validator->Validate(DocumentURL{"u"});
  ASSERT_TRUE(unparsed.parseErrors);
  EXPECT_EQ(unparsed.parseErrors->Message, "bad");
  ASSERT_EQ(unparsed.parseErrors->Errors.size(), 1u);
  EXPECT_EQ(unparsed.parseErrors->Errors[0].Resource, "r");

  server.On("POST", "/corvel/api/validate", Answer{503, R"({"message": "down", "cfInstance": "2"})"});
  const Verdict unavailable = validator->Validate(DocumentURL{"u"});
  ASSERT_TRUE(unavailable.serviceError);
  EXPECT_EQ(unavailable.serviceError->Message, "down");
  EXPECT_EQ(unavailable.serviceError->CFInstance, "2");
}

TEST_F(ValidatorTest, EachVariantSendsItsRequest) {
  server.On("POST", "/corvel/api/validate", Answer{200, R"({"status": "PASS"})"});
  server.On("POST", "/corvel/api/validate/raw", Answer{200, R"({"status": "PASS"})"});
  server.On("POST", "/corvel/api/validate/upload", Answer{200, R"({"status": "PASS"})"});
  // The "./" is there to show that the path goes out as typed; a normalised path would give
  // specs/petstore.yaml and fail the filename check.
  const std::string typedPath = "specs/./petstore.yaml";

  EXPECT_TRUE(validator->Validate(DocumentURL{"https://docs.example/spec.json?v=1&x=2"}).Valid());
  EXPECT_TRUE(
      validator->Validate(ServedDocument{"openapi: 3.0.0\n", "text/x-yaml; charset=utf-8"}).Valid());
  EXPECT_TRUE(validator->Validate(RequestFile{"openapi: 3.0.0\n", typedPath}).Valid());

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // The validator was given "bearer abc" in lower case, so this also checks that the scheme is
  // rewritten before sending, whichever variant is used.
  for (const auto& req : requests) EXPECT_EQ(req.get_header_value("Authorization"), "Bearer abc") << req.path;

  EXPECT_EQ(requests[0].path, "/corvel/api/validate");
  // The document's own query must survive as part of one parameter. Without escaping, "&x=2" would
  // be split off and url would end at "v=1".
  EXPECT_EQ(requests[0].get_param_value("url"), "https://docs.example/spec.json?v=1&x=2");
  EXPECT_EQ(requests[0].body, "");

  EXPECT_EQ(requests[1].path, "/corvel/api/validate/raw");
  // The content type of the served document is passed on whole, charset included, not replaced by
  // a fixed one.
  EXPECT_EQ(requests[1].get_header_value("Content-Type"), "text/x-yaml; charset=utf-8");
  EXPECT_EQ(requests[1].body, "openapi: 3.0.0\n");

  EXPECT_EQ(requests[2].path, "/corvel/api/validate/upload");
  ASSERT_TRUE(requests[2].has_file("file"));
  EXPECT_EQ(requests[2].get_file_value("file").filename, QuotedInForm(typedPath));
  EXPECT_EQ(requests[2].get_file_value("file").content, "openapi: 3.0.0\n");
}

TEST_F(ValidatorTest, AnUnreachableServiceGivesNoVerdictAndSaysWhy) {
  validator = ValidatorAimedAt(testing::UnreachableURL());
  const Verdict fromFile = validator->Validate(RequestFile{"{}", "spec.json"});
  const Verdict fromURL = validator->Validate(DocumentURL{"https://docs.example/s.json"});
  const Verdict fromText = validator->Validate(ServedDocument{"{}", "application/json"});
  for (const Verdict* verdict : {&fromFile, &fromURL, &fromText}) {
    // Status 0 stands for no HTTP answer, which keeps a failed connection apart from any status
    // the service can send.
    EXPECT_EQ(verdict->status, 0);
    EXPECT_FALSE(verdict->Judged());
    ASSERT_EQ(verdict->errors.size(), 1u);
    EXPECT_NE(verdict->errors[0].find("127.0.0.1"), std::string::npos) << verdict->errors[0];
    EXPECT_FALSE(verdict->limitReached);
  }
}

TEST_F(ValidatorTest, AFailedTokenRefreshGivesNoVerdict) {
  server.On("POST", "/corvel/api/validate", Answer{401, R"({"message": "expired"})"});
  refreshResult = vantle::Fail("the refresh token has expired");

  const Verdict verdict = validator->Validate(DocumentURL{"https://docs.example/s.json"});
  // The stub did answer 401, yet the verdict reports 0: once the refresh fails, the status of the
  // rejected request is not handed on.
  EXPECT_EQ(verdict.status, 0);
  EXPECT_TRUE(verdict.refreshFailed);
  // The text is fixed; the callback's own reason, "the refresh token has expired", does not appear
  // in the verdict.
  EXPECT_EQ(verdict.errors, std::vector<std::string>{"Token failed to refresh"});
  EXPECT_FALSE(verdict.Judged());
  EXPECT_EQ(refreshCalls, 1);
}

// An answer given up on a limit gives no verdict; the outcome says a limit
// ended it, so that `list` can stop on it rather than mark the document.
TEST_F(ValidatorTest, AnAnswerTooLargeToHoldGivesNoVerdictAndSaysALimitEndedIt) {
  vantle::http::TransportOptions options;
  // The body registered below holds 100 filler characters besides its JSON, so it is well over 64
  // bytes whatever the rest adds.
  options.maxHeldBodyBytes = 64;
  const auto bounded = vantle::http::NewCurlTransport(options);
  auto limited = NewOpenAPIValidator(*bounded, testing::kAPIEndpoint, "acme", "bearer abc",
                                     [] { return std::string(); }, testing::SettingsAimedAt(server.URL()));
  server.On("POST", "/corvel/api/validate", Answer{200, R"({"status": "PASS", "details": ")" + std::string(100, 'x') + "\"}"});

  const Verdict verdict = limited->Validate(DocumentURL{"https://docs.example/s.json"});
  EXPECT_EQ(verdict.errors, std::vector<std::string>{"Post \"" +
                                                     server.URL("/corvel/api/validate?url=https%3A%2F%2Fdocs.example%2Fs.json") +
                                                     "\": the answer from 127.0.0.1 is larger than 64 bytes"});
  EXPECT_FALSE(verdict.Judged());
  EXPECT_TRUE(verdict.limitReached);

  // Any other request without an answer is no limit.
  validator = ValidatorAimedAt(testing::UnreachableURL());
  EXPECT_FALSE(validator->Validate(DocumentURL{"https://docs.example/s.json"}).limitReached);
}

TEST_F(ValidatorTest, ARefreshedTokenIsCleanedBeforeItIsSent) {
  // The stub answers by token: "Bearer abc" gets 401, which triggers the refresh. The callback
  // returns "bearer fresh", and only a retry that sends it as "Bearer fresh" gets the PASS.
  server.On("POST", "/corvel/api/validate", [](const httplib::Request& req) {
    if (req.get_header_value("Authorization") == "Bearer fresh") return Answer{200, R"({"status": "PASS"})"};
    return Answer{401, "{}"};
  });
  EXPECT_TRUE(validator->Validate(DocumentURL{"u"}).Valid());
  // One refresh is enough: had the new token been sent uncleaned, the stub would have answered 401
  // again.
  EXPECT_EQ(refreshCalls, 1);
}

}  // namespace
}  // namespace corvel::api
