// ReadWriter: the host's login state and settings over its two configuration
// files, the VT file and the Cloud Foundry file, as one object.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "hostlib/common/error.hpp"
#include "hostlib/configuration/records.hpp"

namespace vantle::configuration {

// The read-only half. Getters never fail: load errors go to the store's callback.
class Reader {
 public:
  virtual ~Reader() = default;

  // VT file
  virtual std::string ConsoleEndpoint() = 0;
  virtual std::string Region() = 0;
  virtual std::string RegionID() = 0;
  virtual std::string IAMToken() = 0;
  virtual std::string IAMRefreshToken() = 0;
  virtual Account CurrentAccount() = 0;  // the `Account` getter
  virtual bool HasAccount() = 0;
  virtual std::string LDXAccountID() = 0;
  virtual std::vector<PluginRepo> PluginRepos() = 0;
  virtual std::pair<PluginRepo, bool> FindPluginRepo(const std::string& name) = 0;  // `PluginRepo(name)`
  virtual std::string Locale() = 0;
  virtual std::string Trace() = 0;
  virtual std::string ColorEnabled() = 0;
  virtual std::int64_t HTTPTimeout() = 0;
  virtual std::string CLIInfoEndpoint() = 0;
  virtual bool CheckCLIVersionDisabled() = 0;
  virtual bool UsageStatsDisabled() = 0;

  // Cloud Foundry file
  virtual std::string APIEndpoint() = 0;
  virtual std::string APIVersion() = 0;
  virtual bool HasAPIEndpoint() = 0;
  virtual std::string AuthenticationEndpoint() = 0;
  virtual std::string LoggregatorEndpoint() = 0;
  virtual std::string DopplerEndpoint() = 0;
  virtual std::string UAAEndpoint() = 0;
  virtual std::string RoutingAPIEndpoint() = 0;
  virtual std::string SSHOAuthClient() = 0;
  virtual std::string MinCFCLIVersion() = 0;
  virtual std::string MinRecommendedCFCLIVersion() = 0;
  virtual std::string UAAToken() = 0;
  virtual std::string UAARefreshToken() = 0;
  virtual bool IsLoggedIn() = 0;
  virtual std::string Username() = 0;
  virtual std::string UserEmail() = 0;
  virtual std::string UserGUID() = 0;
  virtual OrganizationFields CurrentOrganizationFields() = 0;  // `OrganizationFields`
  virtual bool HasOrganization() = 0;
  virtual SpaceFields CurrentSpaceFields() = 0;  // `SpaceFields`
  virtual bool HasSpace() = 0;
  virtual bool IsSSLDisabled() = 0;
};

class ReadWriter : public Reader {
 public:
  // VT file
  virtual void SetConsoleEndpoint(const std::string& value) = 0;
  virtual void SetRegion(const std::string& value) = 0;
  virtual void SetRegionID(const std::string& value) = 0;
  virtual void SetIAMToken(const std::string& value) = 0;
  virtual void SetIAMRefreshToken(const std::string& value) = 0;
  virtual void SetAccount(const Account& value) = 0;
  virtual void SetPluginRepo(const PluginRepo& repo) = 0;
  virtual void UnSetPluginRepo(const std::string& name) = 0;
  virtual void SetLocale(const std::string& value) = 0;  // VT, then CF
  virtual void SetTrace(const std::string& value) = 0;   // VT, then CF
  virtual void SetColorEnabled(const std::string& value) = 0;  // VT, then CF
  virtual void SetHTTPTimeout(std::int64_t value) = 0;
  virtual void SetCLIInfoEndpoint(const std::string& value) = 0;
  virtual void SetCheckCLIVersionDisabled(bool value) = 0;
  virtual void SetUsageStatsDisabled(bool value) = 0;

  // Cloud Foundry file
  virtual void SetAPIEndpoint(const std::string& value) = 0;
  virtual void SetAPIVersion(const std::string& value) = 0;
  virtual void SetAuthenticationEndpoint(const std::string& value) = 0;
  virtual void SetLoggregatorEndpoint(const std::string& value) = 0;
  virtual void SetDopplerEndpoint(const std::string& value) = 0;
  virtual void SetUAAEndpoint(const std::string& value) = 0;
  virtual void SetRoutingAPIEndpoint(const std::string& value) = 0;
  virtual void SetSSHOAuthClient(const std::string& value) = 0;
  virtual void SetMinCFCLIVersion(const std::string& value) = 0;
  virtual void SetMinRecommendedCFCLIVersion(const std::string& value) = 0;
  virtual void SetUAAToken(const std::string& value) = 0;
  virtual void SetUAARefreshToken(const std::string& value) = 0;
  virtual void SetOrganizationFields(const OrganizationFields& value) = 0;
  virtual void SetSpaceFields(const SpaceFields& value) = 0;
  virtual void SetSSLDisabled(bool value) = 0;

  // Both files
  virtual void ClearSession() = 0;
  virtual void ClearAPIInfo() = 0;

  // A new pair from a token server, stored with one write of its file (the IAM
  // pairs: one write of the VT file, then one of the Cloud Foundry file).
  virtual void SetUAATokens(const TokenPair& tokens) = 0;
  virtual void SetIAMTokens(const IAMTokenPairs& tokens) = 0;

  // A token refresh that cannot lose the login, shared with other processes so
  // that several of them whose token expired at once spend the refresh token
  // once. Before `refresh` runs, under the lock of each file that will hold new
  // tokens (VT then Cloud Foundry for IAM, Cloud Foundry for UAA), the file's
  // next content is made ready with room for the new pair. `refresh` gets the
  // refresh token the file holds and returns the new pair, which is then
  // stored with one write of each file before the locks are let go; Ctrl-C and
  // SIGTERM wait for that. When the file already holds another access token
  // than the one in memory (the one that was refused), another process has
  // refreshed meanwhile: the store takes the file's tokens and `refresh` does
  // not run. What keeps the new pair from being stored (a lock that cannot be
  // had, a lock file that is not a file, a folder or disk without room) goes to
  // the error callback and is returned, and `refresh` does not run.
  using UAARefresh = std::function<Result<TokenPair>(const std::string& refreshToken)>;
  using IAMRefresh = std::function<Result<IAMTokenPairs>(const std::string& refreshToken)>;
  virtual Status RefreshUAATokensOnce(const UAARefresh& refresh) = 0;
  virtual Status RefreshIAMTokensOnce(const IAMRefresh& refresh) = 0;
};

}  // namespace vantle::configuration
