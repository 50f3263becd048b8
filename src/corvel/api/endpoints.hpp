// Base URLs of the services corvel talks to, worked out from the API endpoint the
// host is logged in to, the region in it and the current organisation.
#pragma once

#include <string>
#include <string_view>

namespace corvel::api {

// The URLs the rules choose among: the program's built-in ones, or a stand-in's.
struct EndpointSettings {
  std::string platformDomain;
  std::string serviceProductionURL;
  std::string serviceStagingURL;
  std::string serviceDevelopmentURL;
  std::string cloudFoundryProductionURL;
  std::string cloudFoundryStagingURL;
};

// The region label of an API endpoint inside the platform domain ("eu-gb" for
// api.eu-gb.<domain>), or empty when the endpoint holds none.
std::string GetRegionFromCfAPI(std::string_view cfAPI, const EndpointSettings& settings);

// Base URL of the developer service's generator.
std::string GetCorrectCorvelAPIURL(std::string_view cliAPI, std::string_view org, std::string_view region,
                                   const EndpointSettings& settings);
// Base URL of its validator: the generator and the validator live in the same
// developer service, so the rule is the generator's.
inline std::string GetCorrectValidatorAPIURL(std::string_view cliAPI, std::string_view org, std::string_view region,
                                             const EndpointSettings& settings) {
  return GetCorrectCorvelAPIURL(cliAPI, org, region, settings);
}

// Base URL of the Cloud Foundry API v2.
std::string GetCorrectCloudFoundryAPIURL(std::string_view cliAPI, std::string_view region,
                                         const EndpointSettings& settings);

// Whether the host is logged in to the staging platform.
bool IsStagingEndpoint(std::string_view cliAPI);
// The development console: its organisation on the staging platform, which is
// served by the development instance of the developer service.
bool IsDevConsole(std::string_view cliAPI, std::string_view org);

}  // namespace corvel::api
