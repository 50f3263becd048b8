// Settings of `corvel`: the production services.
#include "corvel/settings/host_values.inc"

// Each endpoint is set on its own here, not derived from a port, and no environment variable is
// consulted for them. Designated initialisers have to stay in the order in which EndpointSettings
// declares its members.
corvel::settings::ProgramSettings corvel::settings::BuiltIn() {
  return ProgramSettings{
      .host = HostValues(),
      .endpoints =
          {
              .platformDomain = CORVEL_SETTING_PLATFORM_DOMAIN,
              .serviceProductionURL = CORVEL_SETTING_SERVICE_PRODUCTION_URL,
              .serviceStagingURL = CORVEL_SETTING_SERVICE_STAGING_URL,
              .serviceDevelopmentURL = CORVEL_SETTING_SERVICE_DEVELOPMENT_URL,
              .cloudFoundryProductionURL = CORVEL_SETTING_CF_PRODUCTION_URL,
              .cloudFoundryStagingURL = CORVEL_SETTING_CF_STAGING_URL,
          },
  };
}
