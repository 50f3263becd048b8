#include "corvel/api/cloud_foundry_api.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "corvel/english_texts.hpp"
#include "hostlib/terminal/color.hpp"
#include "stub_server.hpp"
#include "support/meeting.hpp"

namespace corvel::api {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::StubServer;

// A validator that finds valid exactly the documents it was told about.
class FakeValidator final : public OpenAPIValidator {
 public:
  explicit FakeValidator(std::set<std::string> valid = {}) : valid_(std::move(valid)) {}

  std::string GetAPIURL() override { return {}; }
  void SetAPIURL(std::string) override {}
  ValidationOutcome ValidateOpenAPIDefinitionFromLocalHost(const std::string&, const std::string&) override {
    return {};
  }
  ValidationOutcome ValidateOpenAPIDefinitionFromURL(const std::string& openAPIURL) override {
    std::lock_guard lock(mutex_);  // the table asks from several threads
    asked.insert(openAPIURL);
    if (answer) return answer(openAPIURL);
    if (valid_.count(openAPIURL)) return {};
    return std::unexpected(ValidationFailure{"invalid", true});
  }
  ValidationOutcome ValidateOpenAPIDefinitonFromFile(const std::string&) override { return {}; }
  ValidationOutcome ValidateOpenAPIDefinitionFromDocument(RequestFile) override { return {}; }
  bool ValidateOpenAPIExistsAndValidate(const std::string&) override { return false; }
  vantle::Result<std::string> refreshAndFormatToken() override { return std::string(); }

  std::multiset<std::string> asked;
  // When set, decides every URL instead of the list of valid ones.
  std::function<ValidationOutcome(const std::string&)> answer;

 private:
  std::mutex mutex_;
  std::set<std::string> valid_;
};

json App(const std::string& guid, const std::string& name, const std::string& state, const std::string& buildpack,
         const std::string& detected) {
  return {{"metadata", {{"guid", guid}}},
          {"entity", {{"name", name}, {"state", state}, {"buildpack", buildpack}, {"detected_buildpack", detected}}}};
}

json Page(const std::vector<json>& apps) {
  return {{"total_results", apps.size()}, {"total_pages", 1}, {"next_url", nullptr}, {"resources", apps}};
}

json Env(const std::vector<std::string>& routes, const json& environment) {
  return {{"environment_json", environment},
          {"application_env_json", {{"VCAP_APPLICATION", {{"application_uris", routes}}}}}};
}

models::CFAppsResource Resource(const std::string& guid, const std::string& name) {
  models::CFAppsResource app;
  app.Metadata.GUID = guid;
  app.Entity.Name = name;
  return app;
}

// A cell as the table prints it: the text, fill up to `width` columns, three spaces.
std::string Cell(const std::string& text, std::size_t visible, std::size_t width) {
  return text + std::string(width - visible, ' ') + "   ";
}
std::string Cell(const std::string& text, std::size_t width) { return Cell(text, text.size(), width); }
// The last column gets no fill.
std::string Last(const std::string& text) { return text + "   "; }

const std::string kEnvNotSet = "No OpenAPI path set in environment variable `OPENAPI_SPEC`";

class CloudFoundryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvel::testing::UseEnglishTexts();
    vantle::terminal::SetColorsForTesting(false);
    client = NewCloudFoundryAPI(*transport, "https://api.ng.localhost", validator, "bearer xyz", [this] {
      ++refreshCalls;
      return refreshResult;
    }, testing::SettingsOfClientsAimedLater());
    client->SetAPIURL(server.URL());
    client->EnableHTTP();
    server.On("GET", "/swagger.json", Answer{200, "{}"});
    server.On("GET", "/v1swagger.json", Answer{200, "{}"});
  }
  void TearDown() override { vantle::terminal::SetColorsForTesting(false); }

  void ServeApps(const std::vector<json>& apps) { server.On("GET", "/v2/spaces/space-1/apps", Answer{200, Page(apps).dump()}); }
  void ServeEnv(const std::string& guid, const json& env, int status = 200) {
    server.On("GET", "/v2/apps/" + guid + "/env", Answer{status, env.dump()});
  }
  std::string Doc(const std::string& path) { return server.URL(path); }

  StubServer server;
  std::unique_ptr<vantle::http::Transport> transport = vantle::http::NewCurlTransport();
  FakeValidator validator{{"http://127.0.0.1:0/never"}};
  vantle::Result<std::string> refreshResult = std::string("bearer fresh");
  int refreshCalls = 0;
  std::unique_ptr<CloudFoundryAPI> client;
};

TEST_F(CloudFoundryTest, TheDocumentURLComesFromTheFirstRouteAndOpenAPISpec) {
  const std::string host = server.HostPort();
  struct Case {
    json env;
    std::string text;
  };
  const std::vector<Case> cases{
      {Env({host, "other.example.net"}, {{"OPENAPI_SPEC", "/swagger.json"}}), Doc("/swagger.json")},
      {Env({host + "/v1"}, {{"OPENAPI_SPEC", "swagger.json"}}), Doc("/v1swagger.json")},
      // Not answering: the URL all the same (red when colour is on).
      {Env({host}, {{"OPENAPI_SPEC", "/gone.json"}}), Doc("/gone.json")},
      // "error_code" inside a value is no error answer.
      {Env({host}, {{"OPENAPI_SPEC", "/swagger.json"}, {"HINT", "error_code"}}), Doc("/swagger.json")},
      {Env({host}, {{"OTHER", "/swagger.json"}}), kEnvNotSet},
      {Env({host}, {{"OPENAPI_SPEC", ""}}), kEnvNotSet},
      {Env({host}, {{"OPENAPI_SPEC", nullptr}}), kEnvNotSet},
      {Env({host}, {{"OPENAPI_SPEC", 42}}), kEnvNotSet},
      {Env({host}, {{"OPENAPI_SPEC", {{"path", "/swagger.json"}}}}), kEnvNotSet},
      {Env({}, {{"OPENAPI_SPEC", "/swagger.json"}}), kEnvNotSet},
      {json{{"environment_json", {{"OPENAPI_SPEC", "/swagger.json"}}}}, kEnvNotSet},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ServeEnv("app-1", cases[i].env);
    const auto text = client->getOpenAPIEndpoint(Resource("app-1", "pets"), server.URL());
    ASSERT_TRUE(text) << i << ": " << text.error().message;
    EXPECT_EQ(*text, cases[i].text) << i;
  }
}

TEST_F(CloudFoundryTest, DocumentTextsAreColouredWhenColourIsOn) {
  vantle::terminal::SetColorsForTesting(true);
  const std::string host = server.HostPort();
  ServeEnv("app-1", Env({host}, {{"OPENAPI_SPEC", "/gone.json"}}));
  EXPECT_EQ(client->getOpenAPIEndpoint(Resource("app-1", "pets"), server.URL()).value(),
            "\x1b[0;31m" + Doc("/gone.json") + "\x1b[0m");
  ServeEnv("app-1", Env({host}, {}));
  EXPECT_EQ(client->getOpenAPIEndpoint(Resource("app-1", "pets"), server.URL()).value(),
            "No OpenAPI path set in environment variable `\x1b[1;34mOPENAPI_SPEC\x1b[0m`");
}

TEST_F(CloudFoundryTest, RoutesAreReachedOverHTTPSUnlessHTTPIsEnabled) {
  ServeEnv("app-1", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  client->DisableHTTP();
  EXPECT_EQ(client->getOpenAPIEndpoint(Resource("app-1", "pets"), server.URL()).value(),
            "https://" + server.HostPort() + "/swagger.json");
  client->EnableHTTP();
  EXPECT_EQ(client->getOpenAPIEndpoint(Resource("app-1", "pets"), server.URL()).value(),
            "http://" + server.HostPort() + "/swagger.json");
}

TEST_F(CloudFoundryTest, ErrorAnswersOfTheEnvironmentRequest) {
  vantle::terminal::SetColorsForTesting(true);
  struct Case {
    Answer answer;
    std::string error;
  };
  for (const Case& c : {
           Case{Answer{404, R"({"code": 100004, "description": "The app could not be found: app-1",
                                "error_code": "CF-AppNotFound"})"},
                "\x1b[1;31mThe app could not be found: app-1\x1b[0m"},
           Case{Answer{200, R"({"description": "Environment unavailable", "error_code": "CF-Unavailable"})"},
                "\x1b[1;31mEnvironment unavailable\x1b[0m"},
           Case{Answer{502, "Bad Gateway", "text/plain"},
                "There was an error getting '\x1b[0;34mpets\x1b[0m's' URI and OpenAPI URL. \n"
                "\x1b[1;31mBad Gateway\x1b[0m"},
           Case{Answer{200, R"({"error_code": 7})"},
                "There was an error getting '\x1b[0;34mpets\x1b[0m's' URI and OpenAPI URL. \n"
                "\x1b[1;31m{\"error_code\": 7}\x1b[0m"},
       }) {
    server.On("GET", "/v2/apps/app-1/env", c.answer);
    const auto text = client->getOpenAPIEndpoint(Resource("app-1", "pets"), server.URL());
    ASSERT_FALSE(text) << c.answer.body;
    EXPECT_EQ(text.error().message, c.error) << c.answer.body;
  }
}

TEST_F(CloudFoundryTest, AFailedRefreshStaysInsideTheEnvironmentError) {
  server.On("GET", "/v2/apps/app-1/env", Answer{401, R"({"description": "expired"})"});
  refreshResult = vantle::Fail("refresh token expired");
  const auto text = client->getOpenAPIEndpoint(Resource("app-1", "pets"), server.URL());
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().message,
            "There was an error getting 'pets's' URI and OpenAPI URL. \n[Token failed to refresh]");
  EXPECT_EQ(refreshCalls, 1);
}

TEST_F(CloudFoundryTest, TheTokenIsSentUnchangedAndTheDocumentCheckWithoutIt) {
  ServeEnv("app-1", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  ASSERT_TRUE(client->getOpenAPIEndpoint(Resource("app-1", "pets"), server.URL()));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/v2/apps/app-1/env");
  EXPECT_EQ(requests[0].get_header_value("Authorization"), "bearer xyz");
  EXPECT_EQ(requests[1].path, "/swagger.json");
  EXPECT_FALSE(requests[1].has_header("Authorization"));
}

TEST_F(CloudFoundryTest, TableOfTheSpaceWithAndWithoutURLs) {
  const std::string host = server.HostPort();
  const std::string longName = "abcdefghijklmnopqrstuvwxyz0123";  // 30 bytes
  const std::string name29 = "abcdefghijklmnopqrstuvwxyz012";    // 29 bytes
  ServeApps({App("a-1", "petstore", "STARTED", "", "liberty-for-java"),
             App("a-2", "inventory-service", "STOPPED", "staticfile_buildpack", "java"),
             App("a-3", longName, "STARTED", "python-django", ""), App("a-4", name29, "CRASHED", "", "")});
  ServeEnv("a-1", Env({host}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  ServeEnv("a-2", Env({host}, {}));
  ServeEnv("a-3", Env({host + "/v1"}, {{"OPENAPI_SPEC", "swagger.json"}}));
  ServeEnv("a-4", Env({host}, {{"OPENAPI_SPEC", "/missing.json"}}));
  FakeValidator judge({Doc("/swagger.json")});
  client = NewCloudFoundryAPI(*transport, "https://api.ng.localhost", judge, "bearer xyz", nullptr,
                              testing::SettingsOfClientsAimedLater());
  client->SetAPIURL(server.URL());
  client->EnableHTTP();

  std::ostringstream withoutOut;
  auto without = client->GetValidatedAppsWithoutURLs("space-1", withoutOut);
  ASSERT_TRUE(without) << without.error().message;
  // Only started applications are judged.
  EXPECT_EQ(judge.asked, (std::multiset<std::string>{Doc("/swagger.json"), Doc("/v1swagger.json")}));
  (*without)->Print();
  std::string printed = withoutOut.str();
  const std::string check = "✓";
  EXPECT_EQ(printed, Cell("Name", 29) + Cell("State", 7) + Cell("Runtime Type", 12) + Cell("Valid", 5) + "\n" +
                         Cell("petstore", 29) + Cell("STARTED", 7) + Cell("Java", 12) + Cell(check, 2, 2) + "\n" +
                         Cell("inventory-service", 29) + Cell("STOPPED", 7) + Cell("Unknown", 12) + Cell("X", 1) +
                         "\n" + Cell("abcdefghijklmnopqrstuvwxyz...", 29) + Cell("STARTED", 7) + Cell("GO", 12) +
                         Cell("X", 1) + "\n" + Cell(name29, 29) + Cell("UNKNOWN", 7) + Cell("Unknown", 12) +
                         Cell("X", 1) + "\n");

  std::ostringstream withOut;
  auto with = client->GetValidatedAppsWithURLs("space-1", withOut);
  ASSERT_TRUE(with) << with.error().message;
  (*with)->Print();
  printed = withOut.str();
  EXPECT_EQ(printed, Cell("Name", 29) + Cell("State", 7) + Cell("Runtime Type", 12) + Cell("Valid", 5) +
                         Last("Open API URL") + "\n" + Cell("petstore", 29) + Cell("STARTED", 7) +
                         Cell("Java", 12) + Cell(check, 2, 5) + Last(Doc("/swagger.json")) + "\n" +
                         Cell("inventory-service", 29) + Cell("STOPPED", 7) + Cell("Unknown", 12) + Cell("X", 5) +
                         Last(kEnvNotSet) + "\n" + Cell("abcdefghijklmnopqrstuvwxyz...", 29) +
                         Cell("STARTED", 7) + Cell("GO", 12) + Cell("X", 5) + Last(Doc("/v1swagger.json")) + "\n" +
                         Cell(name29, 29) + Cell("UNKNOWN", 7) + Cell("Unknown", 12) + Cell("X", 5) +
                         Last(Doc("/missing.json")) + "\n");
}

TEST_F(CloudFoundryTest, TableBytesWithColour) {
  vantle::terminal::SetColorsForTesting(true);
  const std::string host = server.HostPort();
  ServeApps({App("a-1", "petstore", "STARTED", "", "liberty-for-java"),
             App("a-2", "old", "STOPPED", "staticfile_buildpack", "")});
  ServeEnv("a-1", Env({host}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  ServeEnv("a-2", Env({host}, {{"OPENAPI_SPEC", "/gone.json"}}));
  FakeValidator judge({Doc("/swagger.json")});
  client = NewCloudFoundryAPI(*transport, "https://api.ng.localhost", judge, "bearer xyz", nullptr,
                              testing::SettingsOfClientsAimedLater());
  client->SetAPIURL(server.URL());
  client->EnableHTTP();

  std::ostringstream capture;
  auto table = client->GetValidatedAppsWithURLs("space-1", capture);
  ASSERT_TRUE(table) << table.error().message;
  (*table)->Print();
  const auto bold = [](const std::string& text, int color) {
    return "\x1b[1;" + std::to_string(color) + "m" + text + "\x1b[0m";
  };
  const std::string redURL = "\x1b[0;31m" + Doc("/gone.json") + "\x1b[0m";
  EXPECT_EQ(capture.str(),
            Cell(bold("Name", 38), 4, 8) + Cell(bold("State", 38), 5, 7) + Cell(bold("Runtime Type", 38), 12, 12) +
                Cell(bold("Valid", 38), 5, 5) + Last(bold("Open API URL", 38)) + "\n" +
                Cell(bold("petstore", 36), 8, 8) + Cell(bold("STARTED", 32), 7, 7) + Cell("Java", 12) +
                Cell(bold("✓", 32), 2, 5) + Last(Doc("/swagger.json")) + "\n" + Cell(bold("old", 36), 3, 8) +
                Cell(bold("STOPPED", 35), 7, 7) + Cell(bold("Unknown", 31), 7, 12) + Cell(bold("X", 35), 1, 5) +
                Last(redURL) + "\n");
}

TEST_F(CloudFoundryTest, TheTableFailsWithTheSpaceOrOneEnvironment) {
  server.On("GET", "/v2/spaces/empty/apps", Answer{200, Page({}).dump()});
  server.On("GET", "/v2/spaces/broken/apps", Answer{500, "<html>oops</html>"});
  ServeApps({App("a-1", "one", "STARTED", "", ""), App("a-2", "two", "STARTED", "", "")});
  ServeEnv("a-1", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  ServeEnv("a-2", json{{"description", "Not authorized"}, {"error_code", "CF-NotAuthorized"}}, 403);

  for (const bool withURLs : {false, true}) {
    const auto get = [&](const std::string& space) {
      std::ostringstream out;
      return withURLs ? client->GetValidatedAppsWithURLs(space, out) : client->GetValidatedAppsWithoutURLs(space, out);
    };
    const auto empty = get("empty");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message, "There are no apps in this space");

    const auto broken = get("broken");
    ASSERT_FALSE(broken);
    models::CloudFoundryAppsAPIResponse page;
    EXPECT_EQ(broken.error().message, "[" + models::Decode("<html>oops</html>", page).error().message + "]");

    const auto failed = get("space-1");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "Not authorized");
  }
}

TEST_F(CloudFoundryTest, ValuesInPathsStayOneSegment) {
  server.On("GET", "/v2/spaces/s 1/x/apps", Answer{200, Page({App("a/b?c", "one", "STOPPED", "", "")}).dump()});
  server.On("GET", "/v2/apps/a/b?c/env", Answer{200, Env({}, {}).dump()});
  std::ostringstream out;
  ASSERT_TRUE(client->GetValidatedAppsWithoutURLs("s 1/x", out));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/v2/spaces/s%201%2Fx/apps");
  EXPECT_EQ(requests[1].target, "/v2/apps/a%2Fb%3Fc/env");
}

TEST_F(CloudFoundryTest, AnApplicationsDocumentByExactName) {
  ServeApps({App("a-1", "petstore", "STARTED", "", ""), App("a-2", "plain", "STARTED", "", "")});
  ServeEnv("a-1", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  ServeEnv("a-2", Env({server.HostPort()}, {}));

  EXPECT_EQ(client->GetAppsOpenAPIURL("petstore", "space-1").value(), Doc("/swagger.json"));
  EXPECT_EQ(client->GetAppsOpenAPIURL("plain", "space-1").value(), kEnvNotSet);

  const auto other = client->GetAppsOpenAPIURL("Petstore", "space-1");
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().message, "Petstore does not exist in this space");
  vantle::terminal::SetColorsForTesting(true);
  EXPECT_EQ(client->GetAppsOpenAPIURL("Petstore", "space-1").error().message,
            "\x1b[1;31mPetstore does not exist in this space\x1b[0m");
  EXPECT_TRUE(validator.asked.empty());
}

TEST_F(CloudFoundryTest, ASpaceGUIDIsAskedOfTheHostEndpoint) {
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

  EXPECT_EQ(client->GetSpaceGUIDFromUserGUID(host.URL(), "dev", "user-1", "acme").value(), "s-other-org");
  EXPECT_EQ(client->GetSpaceGUIDFromUserGUID(host.URL(), "prod", "user-1", "acme").value(), "s-3");
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(host.Requests().at(0).get_header_value("Authorization"), "bearer xyz");

  const auto missing = client->GetSpaceGUIDFromUserGUID(host.URL(), "Dev", "user-1", "acme");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Space: 'Dev' not found in current Org: 'acme");

  ASSERT_FALSE(client->GetSpaceGUIDFromUserGUID(host.URL(), "dev", "u/1", "acme"));
  EXPECT_EQ(host.Requests().back().target, "/v2/users/u%2F1/spaces");

  vantle::terminal::SetColorsForTesting(true);
  const auto broken = client->GetSpaceGUIDFromUserGUID(host.URL(), "dev", "broken", "acme");
  ASSERT_FALSE(broken);
  models::GetSpaceGUIDResponse page;
  EXPECT_EQ(broken.error().message, "Unable to retrieve \x1b[1;34mdev\x1b[0m's GUID.\nError:\x1b[0;37m[" +
                                        models::Decode("not json", page).error().message + "]\x1b[0m");
  EXPECT_EQ(client->GetSpaceGUIDFromUserGUID(host.URL(), "qa", "user-1", "acme").error().message,
            "Space: '\x1b[1;34mqa\x1b[0m' not found in current Org: '\x1b[1;34macme\x1b[0m");
}

TEST(Runtime, TheBuildpackDecidesBeforeTheDetectedOne) {
  corvel::testing::UseEnglishTexts();
  vantle::terminal::SetColorsForTesting(false);
  struct Case {
    const char* detected;
    const char* buildpack;
    const char* runtime;
  };
  for (const Case& c : {
           Case{"liberty-for-java", "", "Java"},
           Case{"", "staticfile_buildpack", "Unknown"},
           Case{"java", "staticfile_buildpack", "Unknown"},
           Case{"", "python-django", "GO"},
           Case{"", "swift_buildpack", "Swift"},
           Case{"", "Swift", "Swift"},
           Case{"sdk-for-nodejs", "", "Node"},
           Case{"", "dotnet-core (.NET)", "ASP.NET"},
           Case{"", "aspnet.net", "ASP.NET"},
           Case{"Go", "", "GO"},
           Case{"", "php_buildpack", "PHP"},
           Case{"", "Python", "Python"},
           Case{"", "ruby_buildpack", "Ruby"},
           Case{"", "Tomcat", "Tomcat"},
           Case{"", "JAVA", "Unknown"},
           Case{"", "", "Unknown"},
       }) {
    EXPECT_EQ(getRuntime(c.detected, c.buildpack), c.runtime) << c.detected << " / " << c.buildpack;
  }
  vantle::terminal::SetColorsForTesting(true);
  EXPECT_EQ(getRuntime("", ""), "\x1b[1;31mUnknown\x1b[0m");
  EXPECT_EQ(getRuntime("", "go"), "GO");
  vantle::terminal::SetColorsForTesting(false);
}

TEST(ShortAppName, NamesFromThirtyBytesOnAreCut) {
  EXPECT_EQ(ShortAppName(""), "");
  EXPECT_EQ(ShortAppName("petstore"), "petstore");
  EXPECT_EQ(ShortAppName(std::string(29, 'a')), std::string(29, 'a'));
  EXPECT_EQ(ShortAppName(std::string(30, 'a')), std::string(26, 'a') + "...");
  EXPECT_EQ(ShortAppName(std::string(80, 'b')), std::string(26, 'b') + "...");
}

}  // namespace
}  // namespace corvel::api

namespace corvel::api {
namespace {

TEST_F(CloudFoundryTest, LaterPagesOfApplicationsAreReadToo) {
  json first = Page({App("guid-a", "first", "STOPPED", "", "")});
  first["total_results"] = 2;
  first["next_url"] = "/v2/spaces/space-1/apps-page-2";
  json second = Page({App("guid-b", "second", "STOPPED", "", "")});
  second["next_url"] = "/v2/spaces/space-1/apps-page-2";  // a page that repeats ends the walk
  server.On("GET", "/v2/spaces/space-1/apps", Answer{200, first.dump()});
  server.On("GET", "/v2/spaces/space-1/apps-page-2", Answer{200, second.dump()});
  ServeEnv("guid-b", Env({}, json::object()));
  EXPECT_EQ(client->GetAppsOpenAPIURL("second", "space-1").value(), kEnvNotSet);
}

using corvel::testing::Meeting;

TEST_F(CloudFoundryTest, TheFirstFailingApplicationInPageOrderDecidesEvenWhenALaterOneFailsFirst) {
  ServeApps({App("a-1", "one", "STARTED", "", ""), App("a-2", "two", "STARTED", "", ""),
             App("a-3", "three", "STARTED", "", "")});
  // The first check waits until the third has been answered, which only a
  // concurrent walk does; a sequential one would end the wait empty-handed.
  Meeting thirdAnswered;
  bool thirdAnsweredFirst = false;
  server.On("GET", "/v2/apps/a-1/env", [&](const httplib::Request&) {
    thirdAnsweredFirst = thirdAnswered.AwaitArrival();
    return Answer{404, R"({"description": "first gone", "error_code": "CF-AppNotFound"})"};
  });
  ServeEnv("a-2", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  server.On("GET", "/v2/apps/a-3/env", [&](const httplib::Request&) {
    thirdAnswered.Arrive();
    return Answer{404, R"({"description": "third gone", "error_code": "CF-AppNotFound"})"};
  });
  std::ostringstream out;
  const auto table = client->GetValidatedAppsWithoutURLs("space-1", out);
  EXPECT_TRUE(thirdAnsweredFirst);
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error().message, "first gone");
}

TEST_F(CloudFoundryTest, ApplicationsAreCheckedWhileTheNextPageIsFetchedAndListedInPageOrder) {
  json first = Page({App("guid-a", "first", "STOPPED", "", ""), App("guid-b", "second", "STARTED", "", "")});
  first["total_results"] = 3;
  first["next_url"] = "/v2/spaces/space-1/apps-page-2";
  Meeting firstChecked;
  server.On("GET", "/v2/spaces/space-1/apps", Answer{200, first.dump()});
  bool checkedBeforeTheNextPage = false;
  server.On("GET", "/v2/spaces/space-1/apps-page-2", [&](const httplib::Request&) {
    checkedBeforeTheNextPage = firstChecked.AwaitArrival();
    return Answer{200, Page({App("guid-c", "third", "STOPPED", "", "")}).dump()};
  });
  server.On("GET", "/v2/apps/guid-a/env", [&](const httplib::Request&) {
    firstChecked.Arrive();
    return Answer{200, Env({}, json::object()).dump()};
  });
  ServeEnv("guid-b", Env({}, json::object()));
  ServeEnv("guid-c", Env({}, json::object()));

  std::ostringstream capture;
  const auto table = client->GetValidatedAppsWithoutURLs("space-1", capture);
  ASSERT_TRUE(table) << table.error().message;
  EXPECT_TRUE(checkedBeforeTheNextPage);
  (*table)->Print();
  EXPECT_EQ(capture.str(), Cell("Name", 6) + Cell("State", 7) + Cell("Runtime Type", 12) + Cell("Valid", 5) + "\n" +
                               Cell("first", 6) + Cell("STOPPED", 7) + Cell("Unknown", 12) + Cell("X", 1) + "\n" +
                               Cell("second", 6) + Cell("STARTED", 7) + Cell("Unknown", 12) + Cell("X", 1) + "\n" +
                               Cell("third", 6) + Cell("STOPPED", 7) + Cell("Unknown", 12) + Cell("X", 1) + "\n");
}

// A check that throws on a worker thread (a refresh whose save fails, memory
// running out) fails the table as it would when the rows are decided in turn:
// the first application in page order that failed or threw decides, and an
// exception comes out on the caller's thread.
TEST_F(CloudFoundryTest, ACheckThatThrowsIsThrownOnTheCallersThreadInPageOrder) {
  struct CheckBroke {};
  ServeApps({App("a-1", "one", "STOPPED", "", ""), App("a-2", "two", "STARTED", "", ""),
             App("a-3", "three", "STARTED", "", "")});
  ServeEnv("a-2", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  validator.answer = [](const std::string&) -> ValidationOutcome { throw CheckBroke{}; };
  std::ostringstream out;

  // One is fine (stopped: not validated), two throws, three fails: the exception.
  ServeEnv("a-1", Env({}, json::object()));
  server.On("GET", "/v2/apps/a-3/env", Answer{404, R"({"description": "third gone", "error_code": "CF-AppNotFound"})"});
  EXPECT_THROW(client->GetValidatedAppsWithoutURLs("space-1", out), CheckBroke);

  // One fails before two throws: the failure, returned.
  server.On("GET", "/v2/apps/a-1/env", Answer{404, R"({"description": "first gone", "error_code": "CF-AppNotFound"})"});
  const auto table = client->GetValidatedAppsWithoutURLs("space-1", out);
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error().message, "first gone");
}

// A validation given up on a limit judged nothing: the listing stops with why,
// where a document the service finds invalid only gets its mark.
TEST_F(CloudFoundryTest, AValidationEndedByALimitFailsTheTable) {
  ServeApps({App("a-1", "one", "STARTED", "", "")});
  ServeEnv("a-1", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  validator.answer = [](const std::string&) -> ValidationOutcome {
    return std::unexpected(ValidationFailure{"no answer from devservice.localhost for 1 second", false, true});
  };
  std::ostringstream out;
  const auto table = client->GetValidatedAppsWithoutURLs("space-1", out);
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error().message, "no answer from devservice.localhost for 1 second");
}

// A failed token refresh ends the listing with the refresh's own text, as on
// the first page, whichever request met it: which application's request meets
// it first differs from run to run.
TEST_F(CloudFoundryTest, AFailedRefreshEndsTheTableWithItsOwnText) {
  ServeApps({App("a-1", "one", "STARTED", "", ""), App("a-2", "two", "STARTED", "", "")});
  ServeEnv("a-1", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  server.On("GET", "/v2/apps/a-2/env", Answer{401, R"({"description": "expired"})"});
  refreshResult = vantle::Fail("refresh token expired");
  std::ostringstream out;
  const auto environment = client->GetValidatedAppsWithoutURLs("space-1", out);
  ASSERT_FALSE(environment);
  EXPECT_EQ(environment.error().message, "[Token failed to refresh]");

  // A validation that a failed refresh ended judged nothing: no mark, the same end.
  ServeEnv("a-2", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  validator.answer = [](const std::string&) -> ValidationOutcome {
    return std::unexpected(ValidationFailure{"An unexpected error occurred.\nError: [Token failed to refresh]", false,
                                             false, "[Token failed to refresh]"});
  };
  const auto validation = client->GetValidatedAppsWithoutURLs("space-1", out);
  ASSERT_FALSE(validation);
  EXPECT_EQ(validation.error().message, "[Token failed to refresh]");
}

}  // namespace
}  // namespace corvel::api
