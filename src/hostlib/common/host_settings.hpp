// What the host CLI is built with: its default plugin repositories, its
// information service and the client secret it presents to the IAM server. Each
// program builds one value in its main and hands it down to what needs it.
#pragma once

#include <string>

namespace vantle {

struct HostSettings {
  std::string pluginRepoURL;       // default "Vantle" plugin repository
  std::string cfCommunityRepoURL;  // default "CF-Community" plugin repository
  std::string cliInfoURL;          // host CLI information service
  std::string iamClientSecret;     // IAM client secret of the host CLI
};

}  // namespace vantle
