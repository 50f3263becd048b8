// The host library's settings as the tests pass them: what a program builds in
// its main, with values that name no real service.
#pragma once

#include "hostlib/common/host_settings.hpp"

namespace corvel::testing {

inline vantle::HostSettings TestHostSettings() {
  return vantle::HostSettings{
      .pluginRepoURL = "https://plugins.vantle.test",
      .cfCommunityRepoURL = "https://plugins.cf-community.test",
      .cliInfoURL = "https://cli-info.vantle.test/info",
      .iamClientSecret = "test-client-secret",
  };
}

}  // namespace corvel::testing
