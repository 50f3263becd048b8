/*
 * Checks how the region and the service base URLs are derived from a platform endpoint, an
 * organisation and a set of endpoint settings. The table test feeds the region it gets from the
 * endpoint into the three URL functions, so the steps are checked as a chain. The other tests pin
 * the endpoints that give an empty region, the letter case of the markers, and the same rules
 * under settings for a localhost domain.
 */
#include "corvel/api/endpoints.hpp"

#include <gtest/gtest.h>

#include <string>

#include "corvel/settings/loopback_urls.hpp"

namespace corvel::api {
namespace {

// The us-south host differs from what the region pattern would build for "ng" (devservice.ng), so
// a result shows whether the fixed host or the pattern was used.
const EndpointSettings kSettings{
    "vantle.example",
    "https://devservice.us-south.vantle.example",
    "https://devservice-staging.vantle.example",
    "https://devservice-dev.vantle.example",
    "https://cf.ng.vantle.example",
    "https://cf.stage1.ng.vantle.example",
};

TEST(Endpoints, RegionAndBaseURLsFollowTheEndpointAndOrganisation) {
  struct Case {
    const char* endpoint;
    const char* org;
    const char* region;
    const char* service;
    const char* cloudFoundry;
  };
  // The organisation matters only in some rows: on stage1 with region ng, "acme" gets the staging
  // host, while "qex_sand" in either letter case gets the dev host.
  for (const Case& c : {
           Case{"https://api.ng.vantle.example", "acme", "ng", "https://devservice.us-south.vantle.example",
                "https://cf.ng.vantle.example"},
           Case{"https://api.eu-gb.vantle.example", "acme", "eu-gb", "https://devservice.eu-gb.vantle.example",
                "https://cf.eu-gb.vantle.example"},
           Case{"https://api.au-syd.vantle.example", "acme", "au-syd", "https://devservice.au-syd.vantle.example",
                "https://cf.au-syd.vantle.example"},
           Case{"https://api.stage1.ng.vantle.example", "qex_sand", "ng", "https://devservice-dev.vantle.example",
                "https://cf.stage1.ng.vantle.example"},
           Case{"https://api.stage1.ng.vantle.example", "QEX_Sand", "ng", "https://devservice-dev.vantle.example",
                "https://cf.stage1.ng.vantle.example"},
           Case{"https://api.stage1.ng.vantle.example", "acme", "ng", "https://devservice-staging.vantle.example",
                "https://cf.stage1.ng.vantle.example"},
           Case{"https://api.stage1.eu-gb.vantle.example", "acme", "eu-gb",
                "https://devservice-staging.vantle.example", "https://cf.stage1.eu-gb.vantle.example"},
           // au-syd is decided before the staging marker.
           Case{"https://api.stage1.au-syd.vantle.example", "qex_sand", "au-syd",
                "https://devservice.au-syd.vantle.example", "https://cf.stage1.au-syd.vantle.example"},
           // Outside the platform domain there is no region; the rules still apply.
           Case{"https://api.other.example", "acme", "", "https://devservice..vantle.example",
                "https://cf..vantle.example"},
       }) {
    // The computed region, not the expected one, goes into the calls below, so a wrong region can
    // also show up as wrong URLs.
    const std::string region = GetRegionFromCfAPI(c.endpoint, kSettings);
    EXPECT_EQ(region, c.region) << c.endpoint;
    EXPECT_EQ(GetCorrectCorvelAPIURL(c.endpoint, c.org, region, kSettings), c.service) << c.endpoint << " " << c.org;
    // Compared with the same column as the line above: both functions must pick the same host, and
    // changing the rule in one alone fails here.
    EXPECT_EQ(GetCorrectValidatorAPIURL(c.endpoint, c.org, region, kSettings), c.service) << c.endpoint << " " << c.org;
    // No organisation is passed here, and staging keeps its region: api.stage1.eu-gb gives
    // cf.stage1.eu-gb, while the service URL is the shared staging host.
    EXPECT_EQ(GetCorrectCloudFoundryAPIURL(c.endpoint, region, kSettings), c.cloudFoundry) << c.endpoint;
  }
}

TEST(Endpoints, EndpointsWithoutARegionLabelGetTheEmptyRegion) {
  for (const char* endpoint : {
           "https://api.vantle.example",           // nothing between marker and domain
           "https://api..vantle.example",          // an empty label
           "https://console.vantle.example",       // neither marker
           "https://cloud.vantle.example/api",     // marker after the domain
           "https://stage1.vantle.example",        // staging marker right before the domain
           "https://vantle.example.api.eu-gb.net",  // domain before the marker
           "vantle.example",
           "",
       }) {
    EXPECT_EQ(GetRegionFromCfAPI(endpoint, kSettings), "") << endpoint;
  }
}

TEST(Endpoints, TheMarkersAreCaseSensitive) {
  EXPECT_EQ(GetRegionFromCfAPI("https://API.eu-gb.vantle.example", kSettings), "");
  // "STAGE1" is not taken for the staging marker, so all the text between "api." and the domain
  // becomes the region, dot included.
  EXPECT_EQ(GetRegionFromCfAPI("https://api.STAGE1.eu-gb.vantle.example", kSettings), "STAGE1.eu-gb");
  EXPECT_EQ(GetCorrectCloudFoundryAPIURL("https://api.STAGE1.ng.vantle.example", "ng", kSettings),
            "https://cf.ng.vantle.example");
}

TEST(Endpoints, TheLoopbackSettingsFollowTheSameRules) {
  // corvel-local's domain is localhost and its services share one port.
  const EndpointSettings loopback = corvel::settings::LoopbackURLs("8080").Endpoints();
  EXPECT_EQ(GetRegionFromCfAPI("http://api.eu-gb.localhost:8080", loopback), "eu-gb");
  EXPECT_EQ(GetCorrectCloudFoundryAPIURL("http://api.eu-gb.localhost:8080", "eu-gb", loopback),
            "http://cf.eu-gb.localhost:8080");
  // This endpoint has no port, so the 8080 in the result comes from the settings.
  EXPECT_EQ(GetCorrectCorvelAPIURL("http://api.ng.localhost", "acme", "ng", loopback),
            "http://devservice.us-south.localhost:8080");
  EXPECT_EQ(GetCorrectValidatorAPIURL("http://api.stage1.ng.localhost", "acme", "ng", loopback),
            "http://devservice-staging.localhost:8080");
}

}  // namespace
}  // namespace corvel::api
