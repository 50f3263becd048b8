// Tells the stand-in's services apart by the host name a request was sent to:
// devservice.<region>.localhost, cf.<region>.localhost, api.<region>.localhost,
// uaa.localhost, iam.<region>.localhost, or an application's route.
#pragma once

#include <string>
#include <string_view>

namespace corvel::devservice {

enum class ServiceKind { DeveloperService, CloudFoundry, ApiEndpoint, Uaa, Iam, AppRoute, Unknown };

struct HostInfo {
  ServiceKind kind = ServiceKind::Unknown;
  std::string hostName;  // lower case, without port
  // The region the host names ("us-south", "ng", ...); for the developer
  // service's own staging and development installations "staging" and "development".
  std::string region;
  bool stage1 = false;  // a Cloud Foundry or API host under "stage1"
};

// Classifies service hosts only; the caller decides whether an unknown host
// is one of the applications' routes.
HostInfo ClassifyHost(std::string_view hostHeader);

// "devservice", "cf", "api", "uaa", "iam", "app" or "unknown".
std::string_view ServiceName(ServiceKind kind);

}  // namespace corvel::devservice
