/*
 * Checks that the factory hands its settings and its transport to the three clients it builds. The
 * first test only compares the service URLs worked out from an endpoint and sends nothing. The
 * second aims the settings at a local stub server, makes requests through each client and compares
 * the URLs that a recording transport saw.
 */
#include "corvel/api/client_factory.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corvel/api/endpoints.hpp"
#include "corvel/english_texts.hpp"
#include "corvel/settings/loopback_urls.hpp"
#include "stub_server.hpp"

namespace corvel::api {
namespace {

using testing::Answer;
using testing::StubServer;

// Passes requests on to a real transport and keeps their URLs.
class RecordingTransport final : public vantle::http::Transport {
 public:
  vantle::Result<vantle::http::Response> Send(const vantle::http::Request& request) override {
    // Noted before the request goes out, so a request that fails is in the list too, and the order
    // is that of the calls.
    urls.push_back(request.url);
    return inner_->Send(request);
  }
  std::vector<std::string> urls;

 private:
  std::unique_ptr<vantle::http::Transport> inner_ = vantle::http::NewCurlTransport();
};

TEST(ClientFactory, BuildsTheClientsWithTheEndpointRulesOverItsSettings) {
  ClientFactory factory(ClientSettings{.endpoints = corvel::settings::LoopbackURLs("8080").Endpoints()});
  // The region is carried over from the endpoint: eu-gb here comes back in
  // devservice.eu-gb.localhost and cf.eu-gb.localhost, with the port given to LoopbackURLs.
  const std::string endpoint = "https://api.eu-gb.localhost";
  auto validator = factory.NewOpenAPIValidator(endpoint, "acme", "bearer t", nullptr);
  auto generator = factory.NewGenerator(endpoint, "acme", "bearer t", nullptr);
  auto cloudFoundry = factory.NewCloudFoundryAPI(endpoint, "bearer t", nullptr);
  EXPECT_EQ(validator->GetAPIURL(), "http://devservice.eu-gb.localhost:8080");
  EXPECT_EQ(generator->GetAPIURL(), "http://devservice.eu-gb.localhost:8080");
  EXPECT_EQ(cloudFoundry->GetAPIURL(), "http://cf.eu-gb.localhost:8080");
}

TEST(ClientFactory, BuildsTheClientsOverItsTransportWithItsSettings) {
  corvel::testing::UseEnglishTexts();
  StubServer server;
  server.On("POST", "/corvel/api/validate", Answer{200, R"({"status": "PASS"})"});
  server.On("GET", "/corvel/api/generator/j/status", Answer{200, R"({"status": "FINISHED"})"});
  server.On("GET", "/v2/users/u/spaces", Answer{200, R"({"resources": [{"metadata": {"guid": "g"},
                                                          "entity": {"name": "dev"}}]})"});
  // The application's route is the stub's own host and port, so the expected document URL can be
  // built from server.URL.
  server.On("GET", "/v2/apps/a/env", Answer{200, R"({"environment_json": {"OPENAPI_SPEC": "/doc"},
      "application_env_json": {"VCAP_APPLICATION": {"application_uris": [")" + server.HostPort() + R"("]}}})"});
  // Not copyable because of its unique_ptr member, so the factory works on this very object and
  // the test can read urls from it afterwards.
  RecordingTransport transport;
  const std::string base = server.URL();
  // The .invalid domain is reserved and does not resolve. It fills the URL slots that these
  // clients must not use, so picking a wrong slot shows in the GetAPIURL checks.
  const std::string other = "http://other.invalid";
  ClientFactory factory(transport, ClientSettings{.endpoints = {"example.test", base, other, other, base, other},
                                                  .pauseUnit = std::chrono::nanoseconds(0),
                                                  .routesOverHTTP = true});
  const std::string endpoint = "https://api.ng.example.test";

  auto validator = factory.NewOpenAPIValidator(endpoint, "acme", "bearer t", nullptr);
  auto generator = factory.NewGenerator(endpoint, "acme", "bearer t", nullptr);
  auto cloudFoundry = factory.NewCloudFoundryAPI(endpoint, "bearer t", nullptr);
  EXPECT_EQ(validator->GetAPIURL(), base);
  EXPECT_EQ(generator->GetAPIURL(), base);
  EXPECT_EQ(cloudFoundry->GetAPIURL(), base);
  EXPECT_TRUE(validator->Validate(DocumentURL{"u"}).Valid());
  EXPECT_TRUE(generator->WaitForSDKJobToFinish("j"));
  EXPECT_EQ(cloudFoundry->GetSpaceGUID(server.URL(), "dev", "u").value(), "g");
  models::CFAppsResource app;
  app.Metadata.GUID = "a";
  // The application's route is reached over plain HTTP, as the settings say.
  EXPECT_EQ(cloudFoundry->GetAppDocument(app).url, server.URL("/doc"));
  // The whole list is compared, so an extra request would fail the test. It has no /doc entry:
  // GetAppDocument works out the document's URL without fetching it.
  EXPECT_EQ(transport.urls, (std::vector<std::string>{server.URL("/corvel/api/validate?url=u"),
                                                      server.URL("/corvel/api/generator/j/status"),
                                                      server.URL("/v2/users/u/spaces"), server.URL("/v2/apps/a/env")}));
}

}  // namespace
}  // namespace corvel::api
