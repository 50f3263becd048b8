#include "corvel/api/openapi_validator.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "corvel/capture_output.hpp"
#include "corvel/english_texts.hpp"
#include "corvel/models/developer_service.hpp"
#include "hostlib/terminal/color.hpp"
#include "stub_server.hpp"
#include "support/temp_dir.hpp"

namespace corvel::api {
namespace {

using testing::Answer;
using testing::QuotedInForm;
using corvel::testing::CaptureOutput;
using testing::StubServer;

std::string DecodeErrorOf(const std::string& body) {
  models::OpenAPIValidatorResponse record;
  return models::Decode(body, record).error().message;
}

class ValidatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvel::testing::UseEnglishTexts();
    vantle::terminal::SetColorsForTesting(false);
    validator = NewOpenAPIValidator(*transport, "https://api.ng.localhost", "acme", "bearer abc", [this] {
      ++refreshCalls;
      return refreshResult;
    }, testing::SettingsOfClientsAimedLater());
    validator->SetAPIURL(server.URL());
  }
  void TearDown() override { vantle::terminal::SetColorsForTesting(false); }

  StubServer server;
  std::unique_ptr<vantle::http::Transport> transport = vantle::http::NewCurlTransport();
  vantle::Result<std::string> refreshResult = std::string("bearer fresh");
  int refreshCalls = 0;
  std::unique_ptr<OpenAPIValidator> validator;
};

TEST_F(ValidatorTest, EveryAnswerOfTheServiceHasItsOutcome) {
  struct Case {
    int status;
    std::string body;
    bool valid;
    std::string message;
    bool verdict;
  };
  const std::string notJSON = "<html>Service Unavailable</html>";
  const std::vector<Case> cases{
      {200, R"({"status": "PASS", "details": {"errors": [], "warnings": []}})", true, "", false},
      {200, R"({"status": "PASS", "details": "unexpected"})", true, "", false},
      {200, R"({"status": "pass"})", false, "Status: pass\nDetails:{\n    \"errors\": null,\n    \"warnings\": null\n}",
       true},
      {200, R"({"status": "FAIL", "details": {"errors": [{"path": "/info", "keyword": "required"}], "warnings": []}})",
       false,
       "Status: FAIL\nDetails:{\n    \"errors\": [\n        {\n            \"path\": \"/info\",\n"
       "            \"keyword\": \"required\"\n        }\n    ],\n    \"warnings\": []\n}",
       true},
      {200, notJSON, false, "Status: \nDetails:{\n    \"errors\": null,\n    \"warnings\": null\n}", false},
      {201, R"({"status": "PASS"})", false, "An unexpected error occurred", false},
      {404, "", false, "An unexpected error occurred", false},
      {400, notJSON, false, "An internal error has occurred:\n[" + DecodeErrorOf(notJSON) + "]", false},
      {400,
       R"({"message": "Spec is not valid", "errors": [{"code": "c1", "field": "f1", "message": "m1", "resource": "r1"},
                                                      {"code": "c2", "field": "f2", "message": "m2", "resource": "r2"}]})",
       false,
       "There was an error parsing the OpenAPI:\nSpec is not valid\nList of errors returned:\n[{c1 f1 m1 r1} {c2 f2 m2 r2}]",
       true},
      {400, R"({"message": "no list"})", false,
       "There was an error parsing the OpenAPI:\nno list\nList of errors returned:\n[]", true},
      {500, R"({"message": "validator crashed", "cfInstance": "3"})", false, "validator crashed", false},
      {500, notJSON, false, "An internal error has occurred:\n[" + DecodeErrorOf(notJSON) + "]", false},
      {503, R"({"message": "maintenance"})", false, "Unable to validate the OpenAPI:\nErrormaintenance", false},
      {503, "", false, "An internal error has occurred:\n[" + DecodeErrorOf("") + "]", false},
  };
  for (const auto& c : cases) {
    server.On("POST", "/corvel/api/validate", Answer{c.status, c.body});
    const auto outcome = validator->ValidateOpenAPIDefinitionFromURL("https://docs.example/spec.json");
    const std::string label = std::to_string(c.status) + " " + c.body;
    if (c.valid) {
      EXPECT_TRUE(outcome) << label;
      continue;
    }
    ASSERT_FALSE(outcome) << label;
    EXPECT_EQ(outcome.error().message, c.message) << label;
    EXPECT_EQ(outcome.error().verdict, c.verdict) << label;
  }
}

TEST_F(ValidatorTest, MessagesAreColouredWhenColourIsOn) {
  vantle::terminal::SetColorsForTesting(true);
  struct Case {
    int status;
    std::string body;
    std::string message;
  };
  for (const Case& c : {
           Case{200, R"({"status": "FAIL"})",
                "Status: \x1b[1;34mFAIL\x1b[0m\nDetails:\x1b[1;31m{\n    \"errors\": null,\n    \"warnings\": null\n}"
                "\x1b[0m"},
           Case{400, R"({"message": "bad", "errors": [{"code": "c"}]})",
                "There was an error parsing the OpenAPI:\n\x1b[1;31mbad\x1b[0m\nList of errors returned:\n[{c   }]"},
           Case{400, "x", "An internal error has occurred:\n\x1b[0;37m[" + DecodeErrorOf("x") + "]\x1b[0m"},
           Case{500, R"({"message": "plain"})", "plain"},
           Case{503, R"({"message": "down"})", "Unable to validate the OpenAPI:\nError\x1b[1;31mdown\x1b[0m"},
       }) {
    server.On("POST", "/corvel/api/validate", Answer{c.status, c.body});
    const auto outcome = validator->ValidateOpenAPIDefinitionFromURL("u");
    ASSERT_FALSE(outcome) << c.body;
    EXPECT_EQ(outcome.error().message, c.message) << c.body;
  }
}

TEST_F(ValidatorTest, EachVariantSendsItsRequest) {
  server.On("POST", "/corvel/api/validate", Answer{200, R"({"status": "PASS"})"});
  server.On("POST", "/corvel/api/validate/raw", Answer{200, R"({"status": "PASS"})"});
  server.On("POST", "/corvel/api/validate/upload", Answer{200, R"({"status": "PASS"})"});
  corvel::testing::TempDir dir;
  corvel::testing::WriteFile(dir / "petstore.yaml", "openapi: 3.0.0\n");
  const std::string typedPath = dir.str() + "/./petstore.yaml";

  EXPECT_TRUE(validator->ValidateOpenAPIDefinitionFromURL("https://docs.example/spec.json?v=1&x=2"));
  EXPECT_TRUE(validator->ValidateOpenAPIDefinitionFromLocalHost("openapi: 3.0.0\n", "text/x-yaml; charset=utf-8"));
  EXPECT_TRUE(validator->ValidateOpenAPIDefinitonFromFile(typedPath));

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& req : requests) EXPECT_EQ(req.get_header_value("Authorization"), "Bearer abc") << req.path;

  EXPECT_EQ(requests[0].path, "/corvel/api/validate");
  EXPECT_EQ(requests[0].get_param_value("url"), "https://docs.example/spec.json?v=1&x=2");
  EXPECT_EQ(requests[0].body, "");

  EXPECT_EQ(requests[1].path, "/corvel/api/validate/raw");
  EXPECT_EQ(requests[1].get_header_value("Content-Type"), "text/x-yaml; charset=utf-8");
  EXPECT_EQ(requests[1].body, "openapi: 3.0.0\n");

  EXPECT_EQ(requests[2].path, "/corvel/api/validate/upload");
  ASSERT_TRUE(requests[2].has_file("file"));
  EXPECT_EQ(requests[2].get_file_value("file").filename, QuotedInForm(typedPath));
  EXPECT_EQ(requests[2].get_file_value("file").content, "openapi: 3.0.0\n");
}

TEST_F(ValidatorTest, AnUnreadableFileIsReportedWithoutARequest) {
  corvel::testing::TempDir dir;
  const std::string missing = dir.str() + "/missing.yaml";

  const auto outcome = validator->ValidateOpenAPIDefinitonFromFile(missing);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message, "Unable to retrieve the OpenAPI definition from local file '" + missing +
                                         "':\nopen " + missing + ": no such file or directory");
  EXPECT_FALSE(outcome.error().verdict);

  const auto directory = validator->ValidateOpenAPIDefinitonFromFile(dir.str());
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().message, "Unable to retrieve the OpenAPI definition from local file '" + dir.str() +
                                           "':\nread " + dir.str() + ": is a directory");
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ValidatorTest, AnUnreachableServicePrintsTheErrorsOnlyForAFile) {
  corvel::testing::TempDir dir;
  corvel::testing::WriteFile(dir / "spec.json", "{}");
  validator->SetAPIURL(testing::UnreachableURL());

  std::string printed;
  ValidationOutcome fromFile;
  {
    CaptureOutput capture;
    fromFile = validator->ValidateOpenAPIDefinitonFromFile((dir / "spec.json").string());
    printed = capture.str();
  }
  ASSERT_FALSE(fromFile);
  EXPECT_FALSE(fromFile.error().verdict);
  ASSERT_EQ(printed.rfind("[", 0), 0u) << printed;
  ASSERT_EQ(printed.back(), '\n');
  const std::string errorList = printed.substr(0, printed.size() - 1);
  EXPECT_EQ(errorList.find('\n'), std::string::npos);
  EXPECT_EQ(fromFile.error().message, "An unexpected error occurred.\nError: " + errorList);

  CaptureOutput capture;
  const auto fromURL = validator->ValidateOpenAPIDefinitionFromURL("https://docs.example/s.json");
  const auto fromText = validator->ValidateOpenAPIDefinitionFromLocalHost("{}", "application/json");
  EXPECT_EQ(capture.str(), "");
  ASSERT_FALSE(fromURL);
  ASSERT_FALSE(fromText);
  for (const auto* outcome : {&fromURL, &fromText}) {
    EXPECT_EQ(outcome->error().message.rfind("An unexpected error occurred.\nError: [", 0), 0u);
    EXPECT_EQ(outcome->error().message.back(), ']');
    EXPECT_FALSE(outcome->error().verdict);
  }
}

TEST_F(ValidatorTest, AFailedTokenRefreshGivesNoVerdict) {
  server.On("POST", "/corvel/api/validate", Answer{401, R"({"message": "expired"})"});
  refreshResult = vantle::Fail("the refresh token has expired");

  const auto outcome = validator->ValidateOpenAPIDefinitionFromURL("https://docs.example/s.json");
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message, "An unexpected error occurred.\nError: [Token failed to refresh]");
  EXPECT_EQ(outcome.error().refreshFailure, "[Token failed to refresh]");
  EXPECT_FALSE(outcome.error().verdict);
  EXPECT_EQ(refreshCalls, 1);
}

// An answer given up on a limit gives no verdict; the outcome says a limit
// ended it, so that `list` can stop on it rather than mark the document.
TEST_F(ValidatorTest, AnAnswerTooLargeToHoldGivesNoVerdictAndSaysALimitEndedIt) {
  vantle::http::TransportOptions options;
  options.maxHeldBodyBytes = 64;
  const auto bounded = vantle::http::NewCurlTransport(options);
  auto limited = NewOpenAPIValidator(*bounded, "https://api.ng.localhost", "acme", "bearer abc",
                                     [] { return std::string(); }, testing::SettingsOfClientsAimedLater());
  limited->SetAPIURL(server.URL());
  server.On("POST", "/corvel/api/validate", Answer{200, R"({"status": "PASS", "details": ")" + std::string(100, 'x') + "\"}"});

  const auto outcome = limited->ValidateOpenAPIDefinitionFromURL("https://docs.example/s.json");
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message, "An unexpected error occurred.\nError: [Post \"" +
                                         server.URL("/corvel/api/validate?url=https%3A%2F%2Fdocs.example%2Fs.json") +
                                         "\": the answer from 127.0.0.1 is larger than 64 bytes]");
  EXPECT_FALSE(outcome.error().verdict);
  EXPECT_TRUE(outcome.error().limitReached);

  // Any other request without an answer is no limit.
  validator->SetAPIURL(testing::UnreachableURL());
  const auto unreachable = validator->ValidateOpenAPIDefinitionFromURL("https://docs.example/s.json");
  ASSERT_FALSE(unreachable);
  EXPECT_FALSE(unreachable.error().limitReached);
}

TEST_F(ValidatorTest, ARefreshedTokenIsCleanedBeforeItIsSent) {
  server.On("POST", "/corvel/api/validate", [](const httplib::Request& req) {
    if (req.get_header_value("Authorization") == "Bearer fresh") return Answer{200, R"({"status": "PASS"})"};
    return Answer{401, "{}"};
  });
  EXPECT_TRUE(validator->ValidateOpenAPIDefinitionFromURL("u"));
  EXPECT_EQ(refreshCalls, 1);

  refreshResult = vantle::Fail("no session");
  const auto failed = validator->refreshAndFormatToken();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "no session");
}

TEST_F(ValidatorTest, ExistsAndValidateNeedsAReadableAndValidDocument) {
  StubServer documents;
  documents.On("GET", "/good.json", Answer{200, "{}"});
  documents.On("GET", "/rejected.json", Answer{200, "{}"});
  server.On("POST", "/corvel/api/validate", [&](const httplib::Request& req) {
    if (req.get_param_value("url") == documents.URL("/good.json")) return Answer{200, R"({"status": "PASS"})"};
    return Answer{200, R"({"status": "FAIL"})"};
  });

  EXPECT_TRUE(validator->ValidateOpenAPIExistsAndValidate(documents.URL("/good.json")));
  EXPECT_FALSE(validator->ValidateOpenAPIExistsAndValidate(documents.URL("/rejected.json")));
  EXPECT_FALSE(validator->ValidateOpenAPIExistsAndValidate(documents.URL("/missing.json")));
  EXPECT_EQ(server.Count("POST", "/corvel/api/validate"), 2u);

  // The document itself is fetched without the user's token.
  for (const auto& req : documents.Requests()) EXPECT_FALSE(req.has_header("Authorization")) << req.path;
}

}  // namespace
}  // namespace corvel::api
