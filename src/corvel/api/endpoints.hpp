// Base URLs of the services corvel talks to, worked out from the API endpoint the
// host is logged in to, the region in it and the current organisation.
#pragma once

#include <string>
#include <string_view>

namespace corvel::api {

// The built-in URLs the rules choose among.
struct EndpointSettings {
  std::string_view platformDomain;
  std::string_view serviceProductionURL;
  std::string_view serviceStagingURL;
  std::string_view serviceDevelopmentURL;
  std::string_view cloudFoundryProductionURL;
  std::string_view cloudFoundryStagingURL;
};

// The settings this executable was built with.
EndpointSettings BuiltInEndpointSettings();

// The region label of an API endpoint inside the platform domain ("eu-gb" for
// api.eu-gb.<domain>), or empty when the endpoint holds none.
std::string GetRegionFromCfAPI(std::string_view cfAPI, const EndpointSettings& settings = BuiltInEndpointSettings());

// Base URL of the developer service's generator, resp. validator.
std::string getCorrectCorvelAPIURL(std::string_view cliAPI, std::string_view org, std::string_view region,
                                   const EndpointSettings& settings = BuiltInEndpointSettings());
std::string getCorrectValidatorAPIURL(std::string_view cliAPI, std::string_view org, std::string_view region,
                                      const EndpointSettings& settings = BuiltInEndpointSettings());

// Base URL of the Cloud Foundry API v2.
std::string getCorrectCloudFoundryAPIURL(std::string_view cliAPI, std::string_view region,
                                         const EndpointSettings& settings = BuiltInEndpointSettings());

// Whether the host is logged in to the staging platform.
bool IsStagingEndpoint(std::string_view cliAPI);
// The development console: its organisation on the staging platform, which is
// served by the development instance of the developer service.
bool IsDevConsole(std::string_view cliAPI, std::string_view org);

}  // namespace corvel::api
