/*
 * Implements the plugin context as a thin layer over the host's configuration store: most
 * accessors ask the store again on each call, and no login state is cached here. NewPluginContext
 * derives the plugin's directory from its name, builds the plugin's own settings object for a file
 * in that directory, and hands both to the context along with the client secret. The color and
 * trace settings let the environment override the store, while the command namespace comes from
 * the environment alone. Token refreshes go through the authentication functions with the same
 * store.
 */
#include "hostlib/plugin/plugin_context_impl.hpp"

#include "hostlib/authentication/iam_token_endpoint.hpp"
#include "hostlib/authentication/refresh.hpp"
#include "hostlib/common/path.hpp"
#include "hostlib/configuration/locations.hpp"
#include "hostlib/platform/environment.hpp"
#include "hostlib/plugin/plugin_config.hpp"

namespace vantle::plugin {
namespace {

std::string EnvValue(const char* name) { return platform::EnvironmentValue(name); }

class pluginContext final : public PluginContext {
 public:
  // The store is kept by reference while the other three arguments are moved in, so this object
  // owns its settings, path and secret but not the store.
  pluginContext(configuration::ReadWriter& config, std::unique_ptr<PluginConfig> ownConfig, std::string path,
                std::string iamSecret)
      : coreConfig(config),
        pluginConfig(std::move(ownConfig)),
        pluginPath(std::move(path)),
        iamClientSecret(std::move(iamSecret)) {}

  std::string APIEndpoint() override { return coreConfig.APIEndpoint(); }
  std::string APIVersion() override { return coreConfig.APIVersion(); }
  configuration::Account CurrentAccount() override { return coreConfig.CurrentAccount(); }
  std::string AccountID() override { return coreConfig.CurrentAccount().GUID; }
  std::string ColorEnabled() override { return getFromEnvOrConfig("VANTLE_COLOR", coreConfig.ColorEnabled()); }
  std::string CommandNamespace() override { return EnvValue("VANTLE_PLUGIN_NAMESPACE"); }
  std::string ConsoleEndpoint() override { return coreConfig.ConsoleEndpoint(); }
  configuration::OrganizationFields CurrentOrg() override { return coreConfig.CurrentOrganizationFields(); }
  configuration::SpaceFields CurrentSpace() override { return coreConfig.CurrentSpaceFields(); }
  std::string DopplerEndpoint() override { return coreConfig.DopplerEndpoint(); }
  std::int64_t HTTPTimeout() override { return coreConfig.HTTPTimeout(); }
  bool HasAPIEndpoint() override { return coreConfig.HasAPIEndpoint(); }
  bool HasOrganization() override { return coreConfig.HasOrganization(); }
  bool HasSpace() override { return coreConfig.HasSpace(); }
  std::string IAMRefreshToken() override { return coreConfig.IAMRefreshToken(); }
  std::string IAMToken() override { return coreConfig.IAMToken(); }
  // Worked out from the API endpoint on every call, so it follows a change of that endpoint
  // instead of holding an older answer.
  std::string IAMTokenEndpoint() override { return authentication::IAMTokenEndpoint(coreConfig.APIEndpoint()); }
  bool IsLoggedIn() override { return coreConfig.IsLoggedIn(); }
  bool IsSSLDisabled() override { return coreConfig.IsSSLDisabled(); }
  std::string LDXAccountID() override { return coreConfig.LDXAccountID(); }
  std::string Locale() override { return coreConfig.Locale(); }
  PluginConfig& GetPluginConfig() override { return *pluginConfig; }
  std::string PluginDirectory() override { return pluginPath; }
  // Only this refresh presents the client secret; the UAA refresh below works from the store
  // alone.
  Result<std::string> RefreshIAMToken() override { return authentication::RefreshIAMToken(coreConfig, iamClientSecret); }
  Result<std::string> RefreshUAAToken() override { return authentication::RefreshUAAToken(coreConfig); }
  std::string Region() override { return coreConfig.Region(); }
  std::string RegionID() override { return coreConfig.RegionID(); }
  std::string Trace() override { return getFromEnvOrConfig("VANTLE_TRACE", coreConfig.Trace()); }
  std::string UAAEndpoint() override { return coreConfig.UAAEndpoint(); }
  std::string UAARefreshToken() override { return coreConfig.UAARefreshToken(); }
  std::string UAAToken() override { return coreConfig.UAAToken(); }
  std::string UserEmail() override { return coreConfig.UserEmail(); }
  std::string UserGUID() override { return coreConfig.UserGUID(); }
  std::string Username() override { return coreConfig.Username(); }
  // The store holds the opposite sense, a flag for the check being disabled, so a stored true
  // gives false here.
  bool VersionCheckEnabled() override { return !coreConfig.CheckCLIVersionDisabled(); }

 private:
  // The stored value is read first in every case (so a broken file is reported
  // either way); a non-empty environment variable then takes precedence.
  static std::string getFromEnvOrConfig(const char* variable, std::string stored) {
    std::string fromEnv = EnvValue(variable);
    // A variable set to nothing cannot blank out a stored value. With "true" stored, VANTLE_TRACE
    // set to "false" gives "false", and set to an empty text gives "true".
    return fromEnv.empty() ? stored : fromEnv;
  }

  configuration::ReadWriter& coreConfig;
  // Must not be null, because GetPluginConfig dereferences it without a check.
  std::unique_ptr<PluginConfig> pluginConfig;
  std::string pluginPath;
  std::string iamClientSecret;
};

}  // namespace

std::unique_ptr<PluginContext> NewPluginContext(const std::string& pluginName, configuration::ReadWriter& coreConfig,
                                                const HostSettings& settings) {
  std::string pluginPath = configuration::PluginDir(pluginName);
  // The path is used here before the return statement moves it into the context; moving it earlier
  // would build the file name from a moved-from string.
  auto ownConfig = NewPluginConfig(path::Join({pluginPath, "config.json"}));
  return std::make_unique<pluginContext>(coreConfig, std::move(ownConfig), std::move(pluginPath),
                                         settings.iamClientSecret);
}

}  // namespace vantle::plugin
