// The service URLs an executable's settings give under the environment its
// test runs in (CMakeLists.txt sets CORVEL_LOCAL_PORT for each case).
#include <gtest/gtest.h>

#include "corvel/settings.hpp"

namespace {

TEST(Settings, ServiceURLsFollowTheExecutablesSettings) {
  const corvel::settings::ProgramSettings settings = corvel::settings::BuiltIn();
  EXPECT_EQ(settings.endpoints.serviceProductionURL, CORVEL_EXPECTED_SERVICE_URL);
  EXPECT_EQ(settings.endpoints.cloudFoundryProductionURL, CORVEL_EXPECTED_CLOUD_FOUNDRY_URL);
}

}  // namespace
