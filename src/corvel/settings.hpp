// Built-in base URLs of the services corvel talks to. Each executable links one
// translation unit that defines them: production values for `corvel`, loopback
// values for `corvel-local`.
#pragma once

#include <string_view>

namespace corvel::settings {

extern const std::string_view platformDomain;
extern const std::string_view serviceProductionURL;
extern const std::string_view serviceStagingURL;
extern const std::string_view serviceDevelopmentURL;
extern const std::string_view cloudFoundryProductionURL;
extern const std::string_view cloudFoundryStagingURL;

}  // namespace corvel::settings
