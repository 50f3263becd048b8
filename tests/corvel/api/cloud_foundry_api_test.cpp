/*
 * Tests the Cloud Foundry client against a local stub server over a real curl transport. The
 * fixture builds a client aimed at the stub, with a refresh callback that counts its calls and
 * returns whatever the test has set. A test scripts answers for paths, calls the client, then
 * checks the result and often the requests the stub received. The answers are built by the helpers
 * App, Page and Env or written out as raw text.
 */
#include "corvel/api/cloud_foundry_api.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloud_foundry_records.hpp"
#include "stub_server.hpp"

namespace corvel::api {
namespace {

using nlohmann::json;
using testing::App;
using testing::Env;
using testing::Page;
using testing::Answer;
using testing::StubServer;

// Only the two fields set here are filled; the rest of the record keeps its defaults.
models::CFAppsResource Resource(const std::string& guid, const std::string& name) {
  models::CFAppsResource app;
  app.Metadata.GUID = guid;
  app.Entity.Name = name;
  return app;
}

class CloudFoundryTest : public ::testing::Test {
 protected:
  void SetUp() override { client = ClientWith(testing::SettingsAimedAt(server.URL())); }

  std::unique_ptr<CloudFoundryAPI> ClientWith(const ClientSettings& settings) {
    // The callback reads refreshResult when it is called, not when the client is built, so a test
    // can still change the outcome after SetUp has run.
    return NewCloudFoundryAPI(*transport, testing::kAPIEndpoint, "bearer xyz", [this] {
      ++refreshCalls;
      return refreshResult;
    }, settings);
  }

  void ServeApps(const std::vector<json>& apps) { server.On("GET", "/v2/spaces/space-1/apps", Answer{200, Page(apps).dump()}); }
  void ServeEnv(const std::string& guid, const json& env, int status = 200) {
    server.On("GET", "/v2/apps/" + guid + "/env", Answer{status, env.dump()});
  }
  std::string Doc(const std::string& path) { return server.URL(path); }
  AppDocument DocumentOfPets() { return client->GetAppDocument(Resource("app-1", "pets")); }

  // Members are destroyed in reverse order, so the client goes before the transport it was given
  // and before the fields its callback uses. Keep client last.
  StubServer server;
  std::unique_ptr<vantle::http::Transport> transport = vantle::http::NewCurlTransport();
  vantle::Result<std::string> refreshResult = std::string("bearer fresh");
  int refreshCalls = 0;
  std::unique_ptr<CloudFoundryAPI> client;
};

using Kind = AppDocument::Kind;

TEST_F(CloudFoundryTest, TheDocumentURLComesFromTheFirstRouteAndOpenAPISpec) {
  const std::string host = server.HostPort();
  struct Case {
    json env;
    Kind kind;
    std::string url;
  };
  // The URL is scheme, first route and variable joined as they are: route host/v1 and value
  // swagger.json give host/v1swagger.json, with no slash put in. A variable that is absent, empty,
  // null, a number or an object counts as not set. An empty route list and a missing
  // application_env_json both mean no route.
  const std::vector<Case> cases{
      {Env({host, "other.example.net"}, {{"OPENAPI_SPEC", "/swagger.json"}}), Kind::URL, Doc("/swagger.json")},
      {Env({host + "/v1"}, {{"OPENAPI_SPEC", "swagger.json"}}), Kind::URL, Doc("/v1swagger.json")},
      // "error_code" inside a value is no error answer.
      {Env({host}, {{"OPENAPI_SPEC", "/swagger.json"}, {"HINT", "error_code"}}), Kind::URL, Doc("/swagger.json")},
      {Env({host}, {{"OTHER", "/swagger.json"}}), Kind::NoSpecVariable, ""},
      {Env({host}, {{"OPENAPI_SPEC", ""}}), Kind::NoSpecVariable, ""},
      {Env({host}, {{"OPENAPI_SPEC", nullptr}}), Kind::NoSpecVariable, ""},
      {Env({host}, {{"OPENAPI_SPEC", 42}}), Kind::NoSpecVariable, ""},
      {Env({host}, {{"OPENAPI_SPEC", {{"path", "/swagger.json"}}}}), Kind::NoSpecVariable, ""},
      {Env({}, {{"OPENAPI_SPEC", "/swagger.json"}}), Kind::NoRoute, ""},
      {json{{"environment_json", {{"OPENAPI_SPEC", "/swagger.json"}}}}, Kind::NoRoute, ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The new answer takes the place of the previous case's on the same path, so one client serves
    // all the cases.
    ServeEnv("app-1", cases[i].env);
    const AppDocument document = DocumentOfPets();
    EXPECT_EQ(document.kind, cases[i].kind) << i;
    EXPECT_EQ(document.url, cases[i].url) << i;
  }
}

TEST_F(CloudFoundryTest, RoutesAreReachedOverHTTPSUnlessTheSettingsSayHTTP) {
  ServeEnv("app-1", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  EXPECT_EQ(DocumentOfPets().url, "http://" + server.HostPort() + "/swagger.json");
  // Only the scheme differs between the two clients. The https URL is not fetched, so it does not
  // matter that the stub speaks plain HTTP.
  ClientSettings overHTTPS = testing::SettingsAimedAt(server.URL());
  overHTTPS.routesOverHTTP = false;
  client = ClientWith(overHTTPS);
  EXPECT_EQ(DocumentOfPets().url, "https://" + server.HostPort() + "/swagger.json");
}

TEST_F(CloudFoundryTest, ErrorAnswersOfTheEnvironmentRequest) {
  struct Case {
    Answer answer;
    std::optional<std::string> description;
    std::string details;
  };
  // What marks an error is the body as well as the status: a 200 answer with an error_code is
  // unreadable too. When the answer has a description, that is reported and the details stay
  // empty; otherwise the whole body becomes the details, be it plain text or JSON such as
  // {"error_code": 7}.
  for (const Case& c : {
           Case{Answer{404, R"({"code": 100004, "description": "The app could not be found: app-1",
                                "error_code": "CF-AppNotFound"})"},
                "The app could not be found: app-1", ""},
           Case{Answer{200, R"({"description": "Environment unavailable", "error_code": "CF-Unavailable"})"},
                "Environment unavailable", ""},
           Case{Answer{502, "Bad Gateway", "text/plain"}, std::nullopt, "Bad Gateway"},
           Case{Answer{200, R"({"error_code": 7})"}, std::nullopt, R"({"error_code": 7})"},
       }) {
    server.On("GET", "/v2/apps/app-1/env", c.answer);
    const AppDocument document = DocumentOfPets();
    EXPECT_EQ(document.kind, Kind::Unreadable) << c.answer.body;
    EXPECT_EQ(document.errorDescription, c.description) << c.answer.body;
    EXPECT_EQ(document.errorDetails, c.details) << c.answer.body;
    EXPECT_FALSE(document.refreshFailed);
  }
}

TEST_F(CloudFoundryTest, AFailedRefreshLeavesTheEnvironmentUnread) {
  // A 401 makes the client ask for a new token. As that fails, neither the answer's "expired" nor
  // the callback's own error text is shown, only the fixed text about the refresh.
  server.On("GET", "/v2/apps/app-1/env", Answer{401, R"({"description": "expired"})"});
  refreshResult = vantle::Fail("refresh token expired");
  const AppDocument document = DocumentOfPets();
  EXPECT_EQ(document.kind, Kind::Unreadable);
  EXPECT_TRUE(document.refreshFailed);
  EXPECT_EQ(document.errorDetails, "[Token failed to refresh]");
  // A failed refresh is not tried a second time.
  EXPECT_EQ(refreshCalls, 1);
}

TEST_F(CloudFoundryTest, TheTokenIsSentUnchanged) {
  ServeEnv("app-1", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  EXPECT_EQ(DocumentOfPets().kind, Kind::URL);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/v2/apps/app-1/env");
  // The lower-case "bearer" is kept, while the generator's client sends the same kind of token as
  // "Bearer". The single request also shows that the document itself is not fetched.
  EXPECT_EQ(requests[0].get_header_value("Authorization"), "bearer xyz");
}

TEST_F(CloudFoundryTest, AWalkOfTheSpaceFailsWithItsPage) {
  server.On("GET", "/v2/spaces/broken/apps", Answer{500, "<html>oops</html>"});
  server.On("GET", "/v2/spaces/refused/apps",
            Answer{403, json{{"description", "Not authorized"}, {"error_code", "CF-NotAuthorized"}}.dump()});
  // Both walks fail on their first page, so what the callback does with a page has no bearing
  // here.
  const auto ignore = [](const models::CloudFoundryAppsAPIResponse&) {};

  const auto broken = client->WalkApps("broken", ignore);
  ASSERT_FALSE(broken);
  models::CloudFoundryAppsAPIResponse page;
  // The expected text comes from decoding the same body here, which keeps the JSON parser's
  // wording out of the test. Where the answer has a description, as in the refused walk, that is
  // used instead.
  EXPECT_EQ(broken.error().message, "[" + models::Decode("<html>oops</html>", page).error().message + "]");
  const auto refused = client->WalkApps("refused", ignore);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "[Not authorized]");
}

TEST_F(CloudFoundryTest, ValuesInPathsStayOneSegment) {
  // The stub is scripted with the decoded paths, while target further down holds the path as it
  // was sent. An unescaped slash or question mark in a value would change which resource is asked
  // for.
  server.On("GET", "/v2/spaces/s 1/x/apps", Answer{200, Page({App("a/b?c", "one", "STOPPED", "", "")}).dump()});
  server.On("GET", "/v2/apps/a/b?c/env", Answer{200, Env({}, {}).dump()});
  std::vector<models::CFAppsResource> apps;
  ASSERT_TRUE(client->WalkApps("s 1/x", [&](const models::CloudFoundryAppsAPIResponse& page) {
    apps.insert(apps.end(), page.Resources.begin(), page.Resources.end());
  }));
  ASSERT_EQ(apps.size(), 1u);
  // The environment has neither routes nor variables, and the answer is NoRoute: the missing route
  // takes precedence over the missing variable.
  EXPECT_EQ(client->GetAppDocument(apps[0]).kind, Kind::NoRoute);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/v2/spaces/s%201%2Fx/apps");
  EXPECT_EQ(requests[1].target, "/v2/apps/a%2Fb%3Fc/env");
}

TEST_F(CloudFoundryTest, AnApplicationByExactName) {
  ServeApps({App("a-1", "petstore", "STARTED", "", ""), App("a-2", "plain", "STARTED", "", "")});
  // The result has two layers: value() is the outcome of the request, and the optional inside it
  // tells whether an application matched. "Petstore" differs only in case and gives an empty
  // optional, not an error.
  EXPECT_EQ(client->FindApp("petstore", "space-1").value()->Metadata.GUID, "a-1");
  EXPECT_EQ(client->FindApp("plain", "space-1").value()->Metadata.GUID, "a-2");
  EXPECT_EQ(client->FindApp("Petstore", "space-1").value(), std::nullopt);
}

TEST_F(CloudFoundryTest, ASpaceGUIDIsAskedOfTheHostEndpoint) {
  // A second stub plays the endpoint passed as an argument, so that requests sent to the client's
  // configured server by mistake would show up there.
  StubServer host;
  host.On("GET", "/v2/users/user-1/spaces",
          Answer{200, json{{"total_results", 3},
                           {"resources",
                            {{{"metadata", {{"guid", "s-other-org"}}}, {"entity", {{"name", "dev"}}}},
                             {{"metadata", {{"guid", "s-2"}}}, {"entity", {{"name", "dev"}}}},
                             {{"metadata", {{"guid", "s-3"}}},
                              {"entity", {{"name", "prod"}, {"space_quota_definition_guid", nullptr}}}}}}}
                          .dump()});
  host.On("GET", "/v2/users/broken/spaces", Answer{200, "not json"});
  host.On("GET", "/v2/users/u/1/spaces", Answer{200, R"({"resources": []})"});

  // Two spaces are named dev, and the first in the answer wins. The null quota field of the prod
  // entry does not stop the decoding.
  EXPECT_EQ(client->GetSpaceGUID(host.URL(), "dev", "user-1").value(), "s-other-org");
  EXPECT_EQ(client->GetSpaceGUID(host.URL(), "prod", "user-1").value(), "s-3");
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(host.Requests().at(0).get_header_value("Authorization"), "bearer xyz");

  // A space that is not found is a success with an empty optional; only an answer that cannot be
  // decoded is an error, as the last case shows.
  EXPECT_EQ(client->GetSpaceGUID(host.URL(), "Dev", "user-1").value(), std::nullopt);
  EXPECT_EQ(client->GetSpaceGUID(host.URL(), "dev", "u/1").value(), std::nullopt);
  EXPECT_EQ(host.Requests().back().target, "/v2/users/u%2F1/spaces");

  const auto broken = client->GetSpaceGUID(host.URL(), "dev", "broken");
  ASSERT_FALSE(broken);
  models::GetSpaceGUIDResponse page;
  EXPECT_EQ(broken.error().message, "[" + models::Decode("not json", page).error().message + "]");
}

TEST_F(CloudFoundryTest, LaterPagesOfApplicationsAreReadToo) {
  json first = Page({App("guid-a", "first", "STOPPED", "", "")});
  // Page counted only its own single application, so the total is raised to 2 to agree with the
  // second page.
  first["total_results"] = 2;
  first["next_url"] = "/v2/spaces/space-1/apps-page-2";
  json second = Page({App("guid-b", "second", "STOPPED", "", "")});
  second["next_url"] = "/v2/spaces/space-1/apps-page-2";  // a page that repeats ends the walk
  server.On("GET", "/v2/spaces/space-1/apps", Answer{200, first.dump()});
  server.On("GET", "/v2/spaces/space-1/apps-page-2", Answer{200, second.dump()});
  EXPECT_EQ(client->FindApp("second", "space-1").value()->Metadata.GUID, "guid-b");
  // Page two names itself as the next page, so without an end to the walk this count would grow.
  EXPECT_EQ(server.Count("GET", "/v2/spaces/space-1/apps-page-2"), 1u);
}

}  // namespace
}  // namespace corvel::api
