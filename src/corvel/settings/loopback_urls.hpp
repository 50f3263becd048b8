// Where the services sit when corvel-devservice stands in for all of them on one
// loopback port: the host name tells the stand-in which service is asked.
#pragma once

#include <string>
#include <string_view>

#include "corvel/api/endpoints.hpp"

namespace corvel::settings {

struct LoopbackURLs {
  explicit LoopbackURLs(std::string_view port)
      : serviceProduction(At("devservice.us-south.localhost", port)),
        serviceStaging(At("devservice-staging.localhost", port)),
        serviceDevelopment(At("devservice-dev.localhost", port)),
        cloudFoundryProduction(At("cf.ng.localhost", port)),
        cloudFoundryStaging(At("cf.stage1.ng.localhost", port)) {}

  // The platform domain the loopback API endpoints are named in.
  static constexpr std::string_view kPlatformDomain = "localhost";

  std::string serviceProduction;
  std::string serviceStaging;
  std::string serviceDevelopment;
  std::string cloudFoundryProduction;
  std::string cloudFoundryStaging;

  // The same as the endpoint rules take them.
  api::EndpointSettings Endpoints() const {
    return api::EndpointSettings{
        .platformDomain = std::string(kPlatformDomain),
        .serviceProductionURL = serviceProduction,
        .serviceStagingURL = serviceStaging,
        .serviceDevelopmentURL = serviceDevelopment,
        .cloudFoundryProductionURL = cloudFoundryProduction,
        .cloudFoundryStagingURL = cloudFoundryStaging,
    };
  }

 private:
  static std::string At(std::string_view host, std::string_view port) {
    return "http://" + std::string(host) + ":" + std::string(port);
  }
};

}  // namespace corvel::settings
