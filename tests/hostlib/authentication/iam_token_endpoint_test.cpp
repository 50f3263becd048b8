/*
 * Checks how an API endpoint is turned into the address of the IAM token service, using a table of
 * inputs and expected results. An empty expected string stands for an endpoint from which no
 * address can be made.
 */
#include "hostlib/authentication/iam_token_endpoint.hpp"

#include <gtest/gtest.h>

namespace vantle::authentication {
namespace {

TEST(IAMTokenEndpoint, DerivesTheIAMHostFromTheAPIEndpoint) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"https://api.ng.example.com", "https://iam.ng.example.com"},
      {"http://api.ng.example.com", "https://iam.ng.example.com"},
      {"api.ng.example.com", "https://iam.ng.example.com"},
      {"https://api.example.com:8443/v2?x=1", "https://iam.example.com:8443/v2?x=1"},
      {"api.example.com:8443", "https://iam.example.com:8443"},
      {"https://cf.eu-de.example.com", "https://iam.eu-de.example.com"},
      {"HTTPS://API.EXAMPLE.COM", "https://iam.EXAMPLE.COM"},
      {"ftp://api.example.com", "https://iam.example.com"},
      {"https://localhost", "https://localhost"},
      {"http://localhost:9000", "https://localhost:9000"},
      {"localhost", "https://localhost"},
      {"https://api.exa mple.com", ""},
      {"https://api.example.com:port", ""},
      {"https://" + std::string(2000, 'a') + ".example.com", "https://iam.example.com"},
      {"https://api.example.com/" + std::string(2000, 'p'), "https://iam.example.com/" + std::string(2000, 'p')},
      {"https://" + std::string(5000, 'a') + ".example.com", ""},
  };
  for (const auto& [endpoint, want] : cases) EXPECT_EQ(IAMTokenEndpoint(endpoint), want) << endpoint;
}

}  // namespace
}  // namespace vantle::authentication
