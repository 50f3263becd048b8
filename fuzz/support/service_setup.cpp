/*
 * Puts the process into the state the service clients run in and supplies the refresh callback and
 * settings they are built with. The catalogue must load before anything else happens; a failure is
 * reported on standard error and aborts.
 */
#include "support/service_setup.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "corvel/i18n/init.hpp"
#include "corvel/i18n/translate.hpp"
#include "hostlib/terminal/color.hpp"
#include "support/quiet_output.hpp"

namespace corvel::fuzz {

void PrepareServiceClients() {
  auto english = corvel::i18n::LoadLocale("en_US");
  if (!english) {
    std::fprintf(stderr, "cannot load the English catalogue: %s\n", english.error().message.c_str());
    std::abort();
  }
  corvel::i18n::SetT(*english);
  vantle::terminal::SetColorsForTesting(true);
  SilenceStandardOutput();
}

corvel::api::RefreshFunc Refresh(bool succeeds) {
  // Neither callback keeps state, so repeated refreshes give the same outcome. The lower-case
  // scheme word gives BearerForm something to change: "Bearer refreshed-token".
  if (succeeds) return [] { return vantle::Result<std::string>("bearer refreshed-token"); };
  return [] { return vantle::Result<std::string>(vantle::Fail("refresh refused")); };
}

corvel::api::ClientSettings Settings() {
  return corvel::api::ClientSettings{
      .endpoints =
          {
              .platformDomain = "vantle.example",
              .serviceProductionURL = "https://devservice.us-south.vantle.example",
              .serviceStagingURL = "https://devservice-staging.vantle.example",
              .serviceDevelopmentURL = "https://devservice-dev.vantle.example",
              .cloudFoundryProductionURL = "https://cf.ng.vantle.example",
              .cloudFoundryStagingURL = "https://cf.stage1.ng.vantle.example",
          },
      .pauseUnit = std::chrono::nanoseconds(0),
  };
}

}  // namespace corvel::fuzz
