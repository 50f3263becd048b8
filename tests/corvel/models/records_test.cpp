/*
 * Decodes JSON bodies into records and compares the fields, and checks the exact text Encode
 * writes. Decode fills a record the caller owns and reports trouble through its result. In these
 * cases a value of the wrong type makes the result an error but does not stop the remaining fields
 * from being filled, so several tests go on to read the record after a failure. Keys the body
 * leaves out do not touch their fields, which matters when one record is decoded into twice.
 */
#include <gtest/gtest.h>

#include <string>

#include "corvel/models/cloud_foundry.hpp"
#include "corvel/models/developer_service.hpp"

namespace corvel::models {
namespace {

// Fields without a key in the body keep their empty defaults, both beside the job and inside it.
TEST(CorvelResponse, AJobAloneFillsOnlyTheJob) {
  CorvelResponse response;
  ASSERT_TRUE(Decode(R"({"job": {"id": "7", "url": "https://svc.example/sdk/7.zip"}})", response));
  EXPECT_EQ(response.Job.ID, "7");
  EXPECT_EQ(response.Job.URL, "https://svc.example/sdk/7.zip");
  EXPECT_EQ(response.Job.Docs, "");
  EXPECT_EQ(response.Start, "");
  EXPECT_EQ(response.Message, "");
  EXPECT_TRUE(response.Errors.empty());
}

// Two values have the wrong type, start at the top level and url inside job. Decoding carries on
// past both: message and errors follow start in the text and are still read, and id survives next
// to the bad url. The number 5 is not turned into the text "5"; Start stays empty.
TEST(CorvelResponse, AWrongTypeIsReportedWhileTheOtherFieldsAreFilled) {
  CorvelResponse response;
  const auto decoded = Decode(
      R"({"start": 5, "message": "queued", "job": {"id": "9", "url": 3},
          "errors": [{"code": "c", "field": "f", "message": "m", "resource": "r"}]})",
      response);
  ASSERT_FALSE(decoded);
  EXPECT_FALSE(decoded.error().message.empty());
  EXPECT_EQ(response.Start, "");
  EXPECT_EQ(response.Message, "queued");
  EXPECT_EQ(response.Job.ID, "9");
  ASSERT_EQ(response.Errors.size(), 1u);
  EXPECT_EQ(response.Errors[0].Resource, "r");
}

// The preset status shows that nothing is written when the text cannot be parsed. An empty body
// counts as such a failure too, not as an empty object.
TEST(CorvelResponse, TextThatIsNotJSONIsAnErrorAndLeavesTheRecordAlone) {
  JobStatusResponse status;
  status.Status = "RUNNING";
  EXPECT_FALSE(Decode("<html>busy</html>", status));
  EXPECT_FALSE(Decode("", status));
  EXPECT_EQ(status.Status, "RUNNING");
}

// The second body has no messages key, so "step 1" from the first poll is still there beside the
// new status. Code that reuses a record has to expect such leftovers.
TEST(JobStatusResponse, APollFillsTheRecordAgainKeepingWhatItDoesNotMention) {
  JobStatusResponse status;
  ASSERT_TRUE(Decode(R"({"status": "RUNNING", "messages": [{"message": "step 1"}]})", status));
  ASSERT_TRUE(Decode(R"({"status": "FAILED"})", status));
  EXPECT_EQ(status.Status, "FAILED");
  ASSERT_EQ(status.Messages.size(), 1u);
  EXPECT_EQ(status.Messages[0].Message, "step 1");
}

TEST(CorvelGeneratorJobDescriptor, IsWrittenWithExactlyItsThreeKeys) {
  struct Case {
    CorvelGeneratorJobDescriptor descriptor;
    const char* json;
  };
  for (const Case& c : {
           Case{{"a", {}, "b"}, R"({"name":"a","options":{},"swaggerUrl":"b"})"},
           Case{{"", {}, ""}, R"({"name":"","options":{},"swaggerUrl":""})"},
           Case{{"Pet\"s", {}, "https://x.example/a?b=1&c=<2>"},
                R"({"name":"Pet\"s","options":{},"swaggerUrl":"https://x.example/a?b=1\u0026c=\u003c2\u003e"})"},
       }) {
    EXPECT_EQ(Encode(c.descriptor), c.json);
  }
}

// A list that is absent or null is written as null, while an empty one is written as []. In the
// last case the unknown key x is dropped on decoding, and the error's missing message is left out
// on encoding instead of appearing as an empty string.
TEST(OpenAPIValidatorResponse, DetailsKeepAbsentListsApartFromEmptyOnes) {
  struct Case {
    const char* body;
    const char* details;
  };
  for (const Case& c : {
           Case{R"({"status": "FAIL"})", R"({"errors":null,"warnings":null})"},
           Case{R"({"status": "FAIL", "details": {"errors": [], "warnings": null}})", R"({"errors":[],"warnings":null})"},
           Case{R"({"status": "FAIL", "details": {"errors": [{"path": "/paths", "keyword": "required", "x": 1}],
                                                  "warnings": [{"message": "no <title>"}]}})",
                R"({"errors":[{"path":"/paths","keyword":"required"}],"warnings":[{"message":"no \u003ctitle\u003e"}]})"},
       }) {
    OpenAPIValidatorResponse response;
    ASSERT_TRUE(Decode(c.body, response)) << c.body;
    EXPECT_EQ(response.Status, "FAIL");
    EXPECT_EQ(Encode(response.Details), c.details) << c.body;
  }
}

// The second error carries a code alone, so its other fields stay empty without making the
// decoding fail.
TEST(CorvelParseError, ReadsItsMessageAndParseErrors) {
  CorvelParseError error;
  ASSERT_TRUE(Decode(R"({"message": "bad", "cfInstance": "i1",
                         "errors": [{"code": "c1", "field": "f1", "message": "m1", "resource": "r1"},
                                    {"code": "c2"}]})",
                     error));
  EXPECT_EQ(error.Message, "bad");
  EXPECT_EQ(error.CFInstance, "i1");
  ASSERT_EQ(error.Errors.size(), 2u);
  EXPECT_EQ(error.Errors[0].Field, "f1");
  EXPECT_EQ(error.Errors[1].Code, "c2");
  EXPECT_EQ(error.Errors[1].Message, "");
}

// Each quota is spliced into the body as raw JSON, so the GUID brings its own quotes and null has
// none. The closing text then ends the entity, the resource, the list and the page, in that order.
TEST(GetSpaceGUIDResponse, AQuotaGUIDOrNullBothDecode) {
  for (const char* quota : {R"("6f1d5b3c-quota")", "null"}) {
    GetSpaceGUIDResponse page;
    const std::string body = std::string(R"({"total_results": 1, "resources": [{"metadata": {"guid": "s-1"},
        "entity": {"name": "dev", "allow_ssh": true, "space_quota_definition_guid": )") +
                             quota + "}}]}";
    ASSERT_TRUE(Decode(body, page)) << quota;
    ASSERT_EQ(page.Resources.size(), 1u);
    EXPECT_EQ(page.Resources[0].Metadata.GUID, "s-1");
    EXPECT_EQ(page.Resources[0].Entity.Name, "dev");
    EXPECT_TRUE(page.Resources[0].Entity.AllowSSH);
  }
}

// Null ports become an empty list. The environment is kept as a JSON value, because its entries
// may be text, numbers, booleans, objects or null; an empty object stays an object and does not
// turn into null.
TEST(CloudFoundryAppsAPIResponse, NullPortsAndEnvironmentValuesOfAnyTypeDecode) {
  CloudFoundryAppsAPIResponse page;
  ASSERT_TRUE(Decode(R"({"total_results": 2, "total_pages": 1, "prev_url": null, "next_url": null,
      "resources": [
        {"metadata": {"guid": "a-1"}, "entity": {"name": "one", "state": "STARTED", "ports": null,
                                                 "environment_json": {}, "memory": 256,
                                                 "docker_credentials_json": {"redacted_message": "[PRIVATE]"}}},
        {"metadata": {"guid": "a-2"}, "entity": {"name": "two", "ports": [8080, 9090],
           "environment_json": {"OPENAPI_SPEC": "/s.json", "N": 1, "B": true, "O": {"x": [1, "y"]}, "Z": null}}}
      ]})",
                     page));
  EXPECT_EQ(page.TotalResults, 2);
  ASSERT_EQ(page.Resources.size(), 2u);
  const auto& one = page.Resources[0].Entity;
  EXPECT_TRUE(one.Ports.empty());
  EXPECT_TRUE(one.EnvironmentJSON.is_object());
  EXPECT_TRUE(one.EnvironmentJSON.empty());
  EXPECT_EQ(one.Memory, 256);
  EXPECT_EQ(one.DockerCredentialsJSON.RedactedMessage, "[PRIVATE]");
  const auto& two = page.Resources[1].Entity;
  EXPECT_EQ(two.Ports, (std::vector<std::int64_t>{8080, 9090}));
  EXPECT_EQ(two.EnvironmentJSON["OPENAPI_SPEC"], "/s.json");
  EXPECT_EQ(two.EnvironmentJSON["N"], 1);
  EXPECT_EQ(two.EnvironmentJSON["O"]["x"][1], "y");
  EXPECT_TRUE(two.EnvironmentJSON["Z"].is_null());
}

// The three entities give text where a map belongs, a list holding text where numbers belong, and
// a bare number where a list belongs. None is converted: "8080" does not become port 8080. The
// page still keeps its total, its single resource and the entity's name.
TEST(CloudFoundryAppsAPIResponse, MapsAndListsOfTheWrongTypeAreErrors) {
  for (const char* entity : {R"({"name": "x", "environment_json": "OPENAPI_SPEC=/s.json"})",
                             R"({"name": "x", "ports": ["8080"]})", R"({"name": "x", "ports": 8080})"}) {
    CloudFoundryAppsAPIResponse page;
    const std::string body = std::string(R"({"total_results": 1, "resources": [{"entity": )") + entity + "}]}";
    EXPECT_FALSE(Decode(body, page)) << entity;
    EXPECT_EQ(page.TotalResults, 1) << entity;
    ASSERT_EQ(page.Resources.size(), 1u);
    EXPECT_EQ(page.Resources[0].Entity.Name, "x") << entity;
  }
}

TEST(CFEnvResponse, ReadsRoutesSpecAndServices) {
  CFEnvResponse env;
  ASSERT_TRUE(Decode(R"({
      "staging_env_json": {"VANTLE_REGION": "eu-gb"},
      "running_env_json": {},
      "environment_json": {"OPENAPI_SPEC": "/swagger.json"},
      "system_env_json": {"VCAP_SERVICES": {"cloudantNoSQLDB": [
          {"name": "db", "label": "cloudantNoSQLDB", "tags": ["data"], "credentials": {"serverUrl": "https://db"}}]}},
      "application_env_json": {"VCAP_APPLICATION": {"application_name": "pets",
          "application_uris": ["pets.example.net", "pets2.example.net"], "limits": {"mem": 256, "disk": 1024}}}})",
                     env));
  EXPECT_EQ(env.StagingEnv.VantleRegion, "eu-gb");
  EXPECT_EQ(env.EnvironmentJSON["OPENAPI_SPEC"], "/swagger.json");
  const auto& app = env.ApplicationEnv.VCAPApplication;
  EXPECT_EQ(app.ApplicationName, "pets");
  EXPECT_EQ(app.ApplicationURIs, (std::vector<std::string>{"pets.example.net", "pets2.example.net"}));
  EXPECT_EQ(app.Limits.Mem, 256);
  // VCAP_SERVICES maps a service label to a list of bindings. The assertions on the count and the
  // size come before at() and [0], which would otherwise throw or read past the end.
  ASSERT_EQ(env.SystemEnv.VcapServices.count("cloudantNoSQLDB"), 1u);
  const auto& bindings = env.SystemEnv.VcapServices.at("cloudantNoSQLDB");
  ASSERT_EQ(bindings.size(), 1u);
  EXPECT_EQ(bindings[0].Credentials.ServerURL, "https://db");
  EXPECT_EQ(bindings[0].Tags, std::vector<std::string>{"data"});
}

// The service db holds one binding object where a list of bindings is expected. The environment
// stands later in the body and is still read.
TEST(CFEnvResponse, ServiceBindingsOfTheWrongTypeAreErrors) {
  CFEnvResponse env;
  EXPECT_FALSE(Decode(R"({"system_env_json": {"VCAP_SERVICES": {"db": {"name": "x"}}},
                          "environment_json": {"OPENAPI_SPEC": "/s.json"}})",
                      env));
  EXPECT_EQ(env.EnvironmentJSON["OPENAPI_SPEC"], "/s.json");
}

TEST(CFEnvErrorResponse, ReadsTheCloudFoundryErrorBody) {
  CFEnvErrorResponse error;
  ASSERT_TRUE(Decode(R"({"code": 10003, "description": "You are not authorized to perform the requested action",
                         "error_code": "CF-NotAuthorized"})",
                     error));
  EXPECT_EQ(error.Code, 10003);
  EXPECT_EQ(error.Description, "You are not authorized to perform the requested action");
  EXPECT_EQ(error.ErrorCode, "CF-NotAuthorized");

  // A fresh record, so the description can only come from this body. The quoted code is an error
  // and is not converted to the number 10003.
  CFEnvErrorResponse wrongCode;
  EXPECT_FALSE(Decode(R"({"code": "10003", "description": "d"})", wrongCode));
  EXPECT_EQ(wrongCode.Description, "d");
}

}  // namespace
}  // namespace corvel::models
