// The Cloud Foundry v2 API of the stand-in, and its request log.
#include <gtest/gtest.h>

#include <fstream>

#include "stand_in.hpp"
#include "support/temp_dir.hpp"
#include "test_world.hpp"

namespace corvel::devservice::testing {
namespace {

constexpr const char* kCf = "cf.ng.localhost";

TEST(CloudFoundry, ListsTheAppsOfASpaceOnOnePage) {
  StandIn standIn(kWorld);
  const Answer answer = standIn.Send("GET", kCf, "/v2/spaces/space-dev/apps", Bearer("token-ada"));
  ASSERT_EQ(answer.status, 200);
  const Json page = answer.JsonBody();
  // The total counts the apps of the whole space, not of the page: with two per page below it is
  // still 3, while resources holds 2 and next_url becomes a string.
  EXPECT_EQ(page["total_results"], 3);
  EXPECT_TRUE(page["next_url"].is_null());
  ASSERT_EQ(page["resources"].size(), 3u);
  const Json& first = page["resources"][0];
  EXPECT_EQ(first["metadata"]["guid"], "app-ok");
  EXPECT_EQ(first["entity"]["name"], "pets");
  EXPECT_EQ(first["entity"]["state"], "STARTED");
  // The two buildpack fields are separate: this one stays null although a detected buildpack is
  // reported next to it.
  EXPECT_TRUE(first["entity"]["buildpack"].is_null());
  EXPECT_EQ(first["entity"]["detected_buildpack"], "liberty-for-java");
  EXPECT_EQ(first["entity"]["environment_json"]["OPENAPI_SPEC"], "/openapi.yaml");
  EXPECT_EQ(page["resources"][1]["entity"]["state"], "STOPPED");

  const Json paged =
      standIn.Send("GET", kCf, "/v2/spaces/space-dev/apps?results-per-page=2", Bearer("token-ada")).JsonBody();
  EXPECT_EQ(paged["total_results"], 3);
  EXPECT_EQ(paged["resources"].size(), 2u);
  EXPECT_TRUE(paged["next_url"].is_string());
}

TEST(CloudFoundry, AnswersAnAppsEnvironmentOrItsError) {
  StandIn standIn(kWorld);
  const Json env = standIn.Send("GET", kCf, "/v2/apps/app-ok/env", Bearer("token-ada")).JsonBody();
  EXPECT_EQ(env["environment_json"]["OPENAPI_SPEC"], "/openapi.yaml");
  const Json& uris = env["application_env_json"]["VCAP_APPLICATION"]["application_uris"];
  ASSERT_EQ(uris.size(), 1u);
  EXPECT_EQ(uris[0], "pets.apps.localhost:" + std::to_string(standIn.Port()));

  const Answer broken = standIn.Send("GET", kCf, "/v2/apps/app-broken/env", Bearer("token-ada"));
  EXPECT_EQ(broken.status, 500);
  // The wording of this error is left open; only the presence of both texts is checked, unlike the
  // exact code for an unknown app.
  EXPECT_TRUE(broken.JsonBody()["error_code"].is_string());
  EXPECT_TRUE(broken.JsonBody()["description"].is_string());
  EXPECT_EQ(standIn.Send("GET", kCf, "/v2/apps/no-such-app/env", Bearer("token-ada")).JsonBody()["error_code"],
            "CF-AppNotFound");
}

TEST(CloudFoundry, AUserSeesOnlyTheirOwnSpaces) {
  StandIn standIn(kWorld);
  struct Case {
    const char* target;
    const char* token;
    int status;
  };
  // What exists but belongs to someone else gives 403, and what does not exist gives 404. The
  // second and third rows ask for the same spaces, so the token alone makes the difference between
  // 403 and 200.
  const Case cases[] = {
      {"/v2/users/user-1/spaces", "token-ada", 200},
      {"/v2/users/user-2/spaces", "token-ada", 403},
      {"/v2/users/user-2/spaces", "token-anyone", 200},
      {"/v2/users/nobody/spaces", "token-ada", 404},
      {"/v2/spaces/space-other/apps", "token-ada", 403},
      {"/v2/apps/app-other/env", "token-ada", 403},
      {"/v2/spaces/no-such-space/apps", "token-ada", 404},
  };
  for (const auto& c : cases) {
    // These requests use the api host where the tests above use cf; the same paths are answered
    // under both.
    EXPECT_EQ(standIn.Send("GET", "api.ng.localhost", c.target, Bearer(c.token)).status, c.status) << c.target;
  }
  // Spaces of every organisation the user belongs to, in the fixture's order.
  const Json spaces = standIn.Send("GET", "api.ng.localhost", "/v2/users/user-1/spaces", Bearer("token-ada")).JsonBody();
  ASSERT_EQ(spaces["resources"].size(), 2u);
  EXPECT_EQ(spaces["resources"][0]["metadata"]["guid"], "space-dev");
  EXPECT_EQ(spaces["resources"][0]["entity"]["name"], "dev");
  EXPECT_EQ(spaces["resources"][0]["entity"]["organization_guid"], "org-1");
}

TEST(RequestLog, WritesOneLineARequestWithoutSecrets) {
  corvel::testing::TempDir dir;
  ServerSettings settings;
  settings.logFile = (dir / "requests.jsonl").string();
  {
    StandIn standIn(kWorld, settings);
    standIn.Send("GET", "cf.ng.localhost", "/v2/spaces/space-dev/apps?page=1", Bearer("token-ada"));
    // The refresh token travels in a form body and not in a header, so masking has to work there
    // too.
    standIn.Send("POST", "uaa.localhost", "/oauth/token", {{"Authorization", "Basic Y2Y6"}},
                 "grant_type=refresh_token&refresh_token=uaa-refresh-ada&scope=", "application/x-www-form-urlencoded");
    standIn.Send("POST", "devservice.au-syd.localhost", "/corvel/api/validate/raw", Bearer("token-ada"), kValidYaml,
                 "text/x-yaml");
  }
  std::ifstream in(dir / "requests.jsonl");
  std::vector<Json> lines;
  for (std::string line; std::getline(in, line);) {
    // The raw line is searched before it is parsed, so a token would be found in whichever field
    // it had slipped into.
    EXPECT_EQ(line.find("token-ada"), std::string::npos) << line;
    EXPECT_EQ(line.find("uaa-refresh-ada"), std::string::npos) << line;
    auto record = ParseJson(line);
    // The record is dereferenced next, so a line that is not valid JSON has to end the test here.
    ASSERT_TRUE(record) << line;
    lines.push_back(*record);
  }
  // The lines stand in the order of the requests, which lets the checks below address them by
  // index.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["service"], "cf");
  EXPECT_EQ(lines[0]["query"]["page"], "1");
  // The token is replaced and not dropped, so the log still shows that a Bearer header was sent.
  EXPECT_EQ(lines[0]["headers"]["Authorization"], "Bearer fixture-0");
  EXPECT_EQ(lines[0]["status"], 200);
  EXPECT_EQ(lines[1]["service"], "uaa");
  EXPECT_EQ(lines[1]["form"]["refresh_token"], "[masked]");
  // Masking goes field by field: the grant type beside the masked token stays readable.
  EXPECT_EQ(lines[1]["form"]["grant_type"], "refresh_token");
  EXPECT_EQ(lines[2]["region"], "au-syd");
  // The document sent for validation is logged in full, and body_length gives its size in bytes.
  EXPECT_EQ(lines[2]["body"], kValidYaml);
  EXPECT_EQ(lines[2]["body_length"], std::string(kValidYaml).size());
}

}  // namespace
}  // namespace corvel::devservice::testing
