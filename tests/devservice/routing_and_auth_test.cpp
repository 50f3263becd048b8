// Host routing, bearer-token checks and the token servers of the stand-in.
#include <gtest/gtest.h>

#include "jwt.hpp"
#include "route_overrides.hpp"
#include "stand_in.hpp"
#include "support/temp_dir.hpp"
#include "test_certificate.hpp"
#include "test_world.hpp"

namespace corvel::devservice::testing {
namespace {

struct RouteCase {
  const char* host;
  const char* method;
  const char* target;
  int status;
  const char* bodyPart;
};

TEST(HostRouting, EachHostReachesItsService) {
  StandIn standIn(kWorld);
  // The first four rows ask for a job that does not exist, because the text of that 404 names the
  // environment that answered. PETS in capitals shows that host names match in any case. The token
  // server on iam.ng turns down plain HTTP with 403, and a host that belongs to no service gets
  // 421.
  const RouteCase cases[] = {
      {"devservice.us-south.localhost", "GET", "/corvel/api/generator/none/status", 404, "devservice-us-south"},
      {"devservice.au-syd.localhost", "GET", "/corvel/api/generator/none/status", 404, "devservice-au-syd"},
      {"devservice-staging.localhost", "GET", "/corvel/api/generator/none/status", 404, "devservice-staging"},
      {"devservice-dev.localhost", "GET", "/corvel/api/generator/none/status", 404, "devservice-development"},
      {"cf.ng.localhost", "GET", "/v2/spaces/space-empty/apps", 200, "\"total_results\":0"},
      {"cf.stage1.ng.localhost", "GET", "/v2/spaces/space-empty/apps", 200, "\"total_results\":0"},
      {"api.eu-gb.localhost", "GET", "/v2/users/user-1/spaces", 200, "\"total_results\":2"},
      {"uaa.localhost", "GET", "/oauth/token", 404, "not_found"},
      {"iam.ng.localhost", "POST", "/oidc/token", 403, "https only"},
      {"PETS.apps.localhost", "GET", "/openapi.yaml", 200, "title: Pets"},
      {"pets.apps.localhost", "GET", "/other.yaml", 404, "Not Found"},
      {"sleepy.apps.localhost", "GET", "/openapi.json", 404, "Not Found"},
      {"specs.localhost", "GET", "/pets.json", 200, "\"swagger\""},
      {"nobody.localhost", "GET", "/", 421, "nobody.localhost"},
      {"devservice.localhost", "GET", "/", 421, ""},
      {"127.0.0.1", "GET", "/", 421, ""},
  };
  for (const auto& c : cases) {
    const Answer answer = standIn.Send(c.method, c.host, c.target, Bearer("token-ada"));
    EXPECT_EQ(answer.status, c.status) << c.host << c.target;
    EXPECT_NE(answer.body.find(c.bodyPart), std::string::npos) << c.host << c.target << ": " << answer.body;
  }
}

// The header value goes out exactly as written, scheme included, so that a wrong scheme can be
// tested as well as a wrong token.
struct AuthCase {
  const char* authorization;  // nullptr: no header
  int status;
  const char* bodyPart;
};

// The job x does not exist, so a 404 with "No job" means that the token was accepted and the
// request got past the check. A refused token stops at 401 before the job is looked up.
TEST(Authorization, DeveloperServiceAndCloudFoundryNeedAKnownBearerToken) {
  StandIn standIn(kWorld);
  const AuthCase cases[] = {
      {nullptr, 401, "no bearer token"},
      {"Bearer nonsense", 401, "not valid"},
      {"Basic dG9rZW4tYWRhOg==", 401, "no bearer token"},
      {"Bearer token-ada", 404, "No job"},
      {"bearer token-ada", 404, "No job"},  // the scheme is case-insensitive
      {"Bearer token-anyone", 404, "No job"},
  };
  for (const auto& c : cases) {
    HeaderList headers;
    // For nullptr the header is left out altogether, which is not the same request as one with an
    // empty value.
    if (c.authorization) headers.emplace_back("Authorization", c.authorization);
    const Answer answer = standIn.Send("GET", "devservice.us-south.localhost", "/corvel/api/generator/x/status", headers);
    EXPECT_EQ(answer.status, c.status) << (c.authorization ? c.authorization : "none");
    EXPECT_NE(answer.body.find(c.bodyPart), std::string::npos) << answer.body;
  }
  // Cloud Foundry refuses the same token, but in its own error format with an error_code.
  const Answer cf = standIn.Send("GET", "cf.ng.localhost", "/v2/spaces/space-dev/apps", Bearer("nonsense"));
  EXPECT_EQ(cf.status, 401);
  EXPECT_EQ(cf.JsonBody()["error_code"], "CF-InvalidAuthToken");
}

// The test world lets this token make two requests, so the third is refused.
TEST(Authorization, ATokenExpiresAfterItsRequests) {
  StandIn standIn(kWorld);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(standIn.Send("GET", "cf.ng.localhost", "/v2/spaces/space-empty/apps", Bearer("token-limited")).status, 200);
  }
  const Answer expired = standIn.Send("GET", "cf.ng.localhost", "/v2/spaces/space-empty/apps", Bearer("token-limited"));
  EXPECT_EQ(expired.status, 401);
  // The count belongs to the token and not to a service: the developer service has not seen this
  // token before and still calls it expired.
  const Answer devservice =
      standIn.Send("GET", "devservice.us-south.localhost", "/corvel/api/generator/x/status", Bearer("token-limited"));
  EXPECT_EQ(devservice.status, 401);
  EXPECT_NE(devservice.body.find("expired"), std::string::npos);
}

// The token is put into the form as it is, so it must not hold characters such as & or + that have
// a meaning there.
std::string UaaForm(const std::string& refreshToken) {
  return "grant_type=refresh_token&refresh_token=" + refreshToken + "&scope=";
}

const HeaderList kUaaClient = {{"Authorization", "Basic " + std::string("Y2Y6")}};  // "cf:"

TEST(UaaTokenServer, RefreshIssuesAJwtTheServicesAccept) {
  StandIn standIn(kWorld);
  const Answer answer = standIn.Send("POST", "uaa.localhost", "/oauth/token", kUaaClient, UaaForm("uaa-refresh-ada"),
                                     "application/x-www-form-urlencoded");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const Json body = answer.JsonBody();
  EXPECT_EQ(body["token_type"], "bearer");
  const std::string token = body["access_token"];
  // The payload is decoded to look at the claims, which must describe the user that the refresh
  // token belongs to in the test world.
  const auto payload = DecodeJwtPayload(token);
  ASSERT_TRUE(payload);
  EXPECT_EQ((*payload)["user_id"], "user-1");
  EXPECT_EQ((*payload)["user_name"], "ada@example.com");
  EXPECT_EQ((*payload)["email"], "ada@example.com");
  EXPECT_EQ(standIn.Send("GET", "cf.ng.localhost", "/v2/spaces/space-dev/apps", Bearer(token)).status, 200);

  // The refresh token handed back works too.
  const Answer again = standIn.Send("POST", "uaa.localhost", "/oauth/token", kUaaClient,
                                    UaaForm(body["refresh_token"].get<std::string>()), "application/x-www-form-urlencoded");
  EXPECT_EQ(again.status, 200);
}

// Each request has one thing wrong, first the refresh token and then the client. Both give 401,
// and the "error" field tells them apart.
TEST(UaaTokenServer, RefusesUnknownRefreshTokensAndBadClients) {
  StandIn standIn(kWorld);
  const Answer unknown = standIn.Send("POST", "uaa.localhost", "/oauth/token", kUaaClient, UaaForm("stolen"),
                                      "application/x-www-form-urlencoded");
  EXPECT_EQ(unknown.status, 401);
  EXPECT_EQ(unknown.JsonBody()["error"], "invalid-token");
  const Answer badClient = standIn.Send("POST", "uaa.localhost", "/oauth/token", {{"Authorization", "Basic eDp5"}},
                                        UaaForm("uaa-refresh-ada"), "application/x-www-form-urlencoded");
  EXPECT_EQ(badClient.status, 401);
  EXPECT_EQ(badClient.JsonBody()["error"], "unauthorized");
}

TEST(IamTokenServer, AnswersOverHttpsWithAccountAndCloudFoundryTokens) {
  corvel::testing::TempDir dir;
  const auto files = WriteSelfSignedCertificate(dir.path());
  ServerSettings settings;
  // Port 0 lets the system choose a free port, and TlsPort() tells which one it became.
  settings.tls = TlsSettings{files.certificate.string(), files.privateKey.string(), 0};
  StandIn standIn(kWorld, settings);
  ASSERT_NE(standIn.TlsPort(), 0);
  const HeaderList client = {{"Authorization", "Basic " + std::string("dnQ6czM=")}};  // "vt:s3"
  // The %2C is an escaped comma, so the form asks for two kinds of token, cloud_iam and uaa. That
  // is why the answer carries a uaa_token beside the access_token.
  const std::string form = "grant_type=refresh_token&refresh_token=iam-refresh-ada&response_type=cloud_iam%2Cuaa"
                           "&uaa_client_id=cf&uaa_client_secret=";
  const Answer answer =
      standIn.SendTls("POST", "iam.ng.localhost", "/oidc/token", client, form, "application/x-www-form-urlencoded");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const Json body = answer.JsonBody();
  const auto payload = DecodeJwtPayload(body["access_token"].get<std::string>());
  ASSERT_TRUE(payload);
  EXPECT_EQ((*payload)["account"]["bss"], "acct-1");
  EXPECT_EQ((*payload)["user_id"], "user-1");
  // The Cloud Foundry token that comes along is good on the plain listener.
  EXPECT_EQ(standIn.Send("GET", "cf.ng.localhost", "/v2/spaces/space-dev/apps",
                         Bearer(body["uaa_token"].get<std::string>())).status,
            200);

  // An unknown refresh token gives 400 here, unlike the 401 of the UAA server above.
  const Answer unknown = standIn.SendTls("POST", "iam.ng.localhost", "/oidc/token", client,
                                         "grant_type=refresh_token&refresh_token=nope", "application/x-www-form-urlencoded");
  EXPECT_EQ(unknown.status, 400);
  EXPECT_EQ(unknown.JsonBody()["errorCode"], "VTNIM0407E");
  // The form is the one that worked before, so only the client's secret can be the cause of this
  // 401.
  const Answer wrongSecret = standIn.SendTls("POST", "iam.ng.localhost", "/oidc/token",
                                             {{"Authorization", "Basic dnQ6dnQ="}}, form,
                                             "application/x-www-form-urlencoded");
  EXPECT_EQ(wrongSecret.status, 401);
  // Every service answers on the HTTPS listener too.
  EXPECT_EQ(standIn.SendTls("GET", "cf.ng.localhost", "/v2/spaces/space-dev/apps", Bearer("token-ada")).status, 200);
}

TEST(RouteOverrides, ReplaceTheAnswerForTheFirstMatchingRequests) {
  // Adds a key to the world by text: the last closing brace is replaced by the overrides and a new
  // closing brace, which keeps the JSON whole. This needs the last brace of the test world to be
  // the one that closes its outermost object.
  const std::string world = std::string(kWorld).replace(
      std::string(kWorld).rfind('}'), 1,
      R"(, "overrides": [{"method": "GET", "service": "devservice", "path": "/corvel/api/generator/*/status",
          "status": 503, "body": {"message": "maintenance"}, "times": 1}]})");
  StandIn standIn(world);
  // Sent without a token on purpose: a 503 instead of a 401 shows that overrides are applied
  // before the token check.
  const Answer first = standIn.Send("GET", "devservice.us-south.localhost", "/corvel/api/generator/a/status");
  EXPECT_EQ(first.status, 503);
  EXPECT_EQ(first.JsonBody()["message"], "maintenance");
  // Once spent, the rule lets the request through to the service, which wants a token.
  EXPECT_EQ(standIn.Send("GET", "devservice.us-south.localhost", "/corvel/api/generator/a/status").status, 401);
}

TEST(RouteOverrides, PathPatterns) {
  struct Case {
    const char* pattern;
    const char* path;
    bool matches;
  };
  const Case cases[] = {
      {"/v2/apps/*/env", "/v2/apps/abc/env", true},   {"/v2/apps/*/env", "/v2/apps/a/b/env", false},
      {"/v2/**", "/v2/apps/a/b/env", true},           {"/v2/apps/*", "/v2/apps/", true},
      {"/oauth/token", "/oauth/token", true},         {"/oauth/token", "/oauth/tokens", false},
      {"**", "/anything/at/all", true},               {"/a*c", "/abbbc", true},
  };
  for (const auto& c : cases) EXPECT_EQ(PathPatternMatches(c.pattern, c.path), c.matches) << c.pattern << " " << c.path;
}

}  // namespace
}  // namespace corvel::devservice::testing
