// The words `validate` prints for each answer of the developer service, from
// the validator's verdict on a real exchange with a stub of the service.
#include "corvel/commands/service_text.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corvel/api/stub_server.hpp"
#include "corvel/english_texts.hpp"
#include "corvel/models/developer_service.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::commands {
namespace {

using api::testing::Answer;
using api::testing::StubServer;

// Takes the decoder's own message, so the expected texts below need not repeat its wording. The
// error is read without a check, so the body must be one that fails to decode, such as HTML, "x"
// or an empty text.
std::string DecodeErrorOf(const std::string& body) {
  models::OpenAPIValidatorResponse record;
  return models::Decode(body, record).error().message;
}

// Sends each request through a real validator and the curl transport to a local stub, then leaves
// the verdict to the test. Colours are off before and after each test, so the one test that turns
// them on does not affect the others.
class VerdictTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvel::testing::UseEnglishTexts();
    vantle::terminal::SetColorsForTesting(false);
  }
  void TearDown() override { vantle::terminal::SetColorsForTesting(false); }

  // The tests call this repeatedly on one server, so each answer has to take the place of the one
  // before it.
  api::Verdict VerdictOn(const Answer& answer) {
    server.On("POST", "/corvel/api/validate", answer);
    return validator->Validate(api::DocumentURL{"https://docs.example/spec.json"});
  }

  // The refresh function always fails, so an answer that asks for a new token ends in an error and
  // not in a second try.
  std::unique_ptr<api::OpenAPIValidator> ValidatorAimedAt(const std::string& url) {
    return api::NewOpenAPIValidator(
        *transport, api::testing::kAPIEndpoint, "acme", "bearer abc",
        [] { return vantle::Result<std::string>(vantle::Fail("the refresh token has expired")); },
        api::testing::SettingsAimedAt(url));
  }

  // The order of these three members matters: the validator's initialiser calls ValidatorAimedAt,
  // which uses the transport, and needs the server's URL, so both must be constructed first.
  StubServer server;
  std::unique_ptr<vantle::http::Transport> transport = vantle::http::NewCurlTransport();
  std::unique_ptr<api::OpenAPIValidator> validator = ValidatorAimedAt(server.URL());
};

TEST_F(VerdictTextTest, EveryAnswerOfTheServiceHasItsWords) {
  struct Case {
    int status;
    std::string body;
    std::string message;
  };
  // The same unreadable body gives an empty status and null lists under 200, but a decoding error
  // under 400 and 500.
  const std::string notJSON = "<html>Service Unavailable</html>";
  // Only 200 prints a status and details: 201 with a PASS body is as unexpected as 404. The status
  // is shown in the service's own letter case, an absent list is null and an empty one is [].
  // Under 400 each error becomes its code, field, message and resource between braces.
  const std::vector<Case> cases{
      {200, R"({"status": "pass"})", "Status: pass\nDetails:{\n    \"errors\": null,\n    \"warnings\": null\n}"},
      // The details show each error's path and keyword, as the service's
      // earlier answers had them.
      {200,
       R"({"status": "FAIL", "details": {"errors": [{"path": "/info", "keyword": "required", "message": "m"}],
                                         "warnings": []}})",
       "Status: FAIL\nDetails:{\n    \"errors\": [\n        {\n            \"path\": \"/info\",\n"
       "            \"keyword\": \"required\"\n        }\n    ],\n    \"warnings\": []\n}"},
      {200, notJSON, "Status: \nDetails:{\n    \"errors\": null,\n    \"warnings\": null\n}"},
      {201, R"({"status": "PASS"})", "An unexpected error occurred"},
      {404, "", "An unexpected error occurred"},
      {400, notJSON, "An internal error has occurred:\n[" + DecodeErrorOf(notJSON) + "]"},
      {400,
       R"({"message": "Spec is not valid", "errors": [{"code": "c1", "field": "f1", "message": "m1", "resource": "r1"},
                                                      {"code": "c2", "field": "f2", "message": "m2", "resource": "r2"}]})",
       "There was an error parsing the OpenAPI:\nSpec is not valid\nList of errors returned:\n[{c1 f1 m1 r1} {c2 f2 m2 r2}]"},
      {400, R"({"message": "no list"})", "There was an error parsing the OpenAPI:\nno list\nList of errors returned:\n[]"},
      {500, R"({"message": "validator crashed", "cfInstance": "3"})", "validator crashed"},
      {500, notJSON, "An internal error has occurred:\n[" + DecodeErrorOf(notJSON) + "]"},
      {503, R"({"message": "maintenance"})", "Unable to validate the OpenAPI:\nErrormaintenance"},
      {503, "", "An internal error has occurred:\n[" + DecodeErrorOf("") + "]"},
  };
  // Several cases share a status, so a failure also names the body.
  for (const auto& c : cases) {
    EXPECT_EQ(VerdictText(VerdictOn(Answer{c.status, c.body})), c.message) << c.status << " " << c.body;
  }
}

// Colour wraps single parts: the status, the details, the message of a 400 or 503, and the
// bracketed decoding error. The message of a 500 stays plain. An error with only a code prints as
// {c   }, the three blanks being the separators before its empty fields.
TEST_F(VerdictTextTest, WordsAreColouredWhenColourIsOn) {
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
    EXPECT_EQ(VerdictText(VerdictOn(Answer{c.status, c.body})), c.message) << c.body;
  }
}

// For a 401 the words are the validator's own "Token failed to refresh"; the reason given by the
// fixture's refresh function does not appear.
TEST_F(VerdictTextTest, NoAnswerSaysWhy) {
  EXPECT_EQ(VerdictText(VerdictOn(Answer{401, R"({"message": "expired"})"})),
            "An unexpected error occurred.\nError: [Token failed to refresh]");
  validator = ValidatorAimedAt(api::testing::UnreachableURL());
  const std::string unreachable = VerdictText(validator->Validate(api::DocumentURL{"u"}));
  // The text inside the brackets depends on the transport's error, so only the start and the
  // closing bracket are checked. rfind with position 0 can match only at the very beginning.
  EXPECT_EQ(unreachable.rfind("An unexpected error occurred.\nError: [", 0), 0u) << unreachable;
  EXPECT_EQ(unreachable.back(), ']');
}

}  // namespace
}  // namespace corvel::commands
