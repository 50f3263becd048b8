// PluginContext: the host's login state as a command sees it, the plugin's own
// place on disk and configuration, and token refresh.
#pragma once

#include <cstdint>
#include <string>

#include "hostlib/common/error.hpp"
#include "hostlib/configuration/records.hpp"

namespace vantle::plugin {

// A declaration is enough here because GetPluginConfig hands out only a reference; code that calls
// members on it needs the full type from its own header.
class PluginConfig;

class PluginContext {
 public:
  // NewPluginContext returns the context as a pointer to this base, so deleting it has to reach
  // the implementing class's destructor.
  virtual ~PluginContext() = default;

  virtual std::string APIEndpoint() = 0;
  virtual std::string APIVersion() = 0;
  virtual configuration::Account CurrentAccount() = 0;  // `Account`
  virtual std::string AccountID() = 0;
  // Text rather than a bool: the implementation can return an environment variable's content
  // unparsed, so the caller has to interpret it.
  virtual std::string ColorEnabled() = 0;
  virtual std::string CommandNamespace() = 0;
  virtual std::string ConsoleEndpoint() = 0;
  virtual configuration::OrganizationFields CurrentOrg() = 0;
  virtual configuration::SpaceFields CurrentSpace() = 0;
  virtual std::string DopplerEndpoint() = 0;
  virtual std::int64_t HTTPTimeout() = 0;
  virtual bool HasAPIEndpoint() = 0;
  virtual bool HasOrganization() = 0;
  virtual bool HasSpace() = 0;
  virtual std::string IAMRefreshToken() = 0;
  virtual std::string IAMToken() = 0;
  virtual std::string IAMTokenEndpoint() = 0;
  virtual bool IsLoggedIn() = 0;
  virtual bool IsSSLDisabled() = 0;
  virtual std::string LDXAccountID() = 0;
  virtual std::string Locale() = 0;
  // The reference points into an object the context owns, so it must not be kept past the
  // context's lifetime.
  virtual PluginConfig& GetPluginConfig() = 0;  // `PluginConfig`
  virtual std::string PluginDirectory() = 0;
  // A refresh can fail, so the caller has to check the Result before using the text in it.
  virtual Result<std::string> RefreshIAMToken() = 0;
  virtual Result<std::string> RefreshUAAToken() = 0;
  virtual std::string Region() = 0;
  virtual std::string RegionID() = 0;
  virtual std::string Trace() = 0;
  virtual std::string UAAEndpoint() = 0;
  virtual std::string UAARefreshToken() = 0;
  virtual std::string UAAToken() = 0;
  virtual std::string UserEmail() = 0;
  virtual std::string UserGUID() = 0;
  virtual std::string Username() = 0;
  virtual bool VersionCheckEnabled() = 0;
};

}  // namespace vantle::plugin
