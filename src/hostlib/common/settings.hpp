// Built-in settings of the host library. Each executable links exactly one
// translation unit that defines them (production or loopback values).
#pragma once

#include <string_view>

namespace vantle::settings {

extern const std::string_view PluginRepoURL;        // default "Vantle" plugin repository
extern const std::string_view CFCommunityRepoURL;   // default "CF-Community" plugin repository
extern const std::string_view CLIInfoURL;           // host CLI information service
extern const std::string_view IAMClientSecret;      // IAM client secret of the host CLI

}  // namespace vantle::settings
