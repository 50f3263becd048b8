// An in-memory host configuration store for the token tests: string settings in
// a map, and the list of writes in the order they happened.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "hostlib/configuration/read_writer.hpp"

namespace corvel::testing {

// Getters for string settings read the map through Get and their setters go through Write, so a
// test can seed values directly, run the code under test, then check both the final settings and
// the order of writes. Settings of other types are not kept: their setters just log a name and
// their getters return fixed defaults. Token pairs are stored by SetUAATokens and SetIAMTokens,
// which the two refresh methods also use.
class MemoryReadWriter : public vantle::configuration::ReadWriter {
 public:
  using Account = vantle::configuration::Account;
  using PluginRepo = vantle::configuration::PluginRepo;
  using OrganizationFields = vantle::configuration::OrganizationFields;
  using SpaceFields = vantle::configuration::SpaceFields;
  using TokenPair = vantle::configuration::TokenPair;
  using IAMTokenPairs = vantle::configuration::IAMTokenPairs;

  std::map<std::string, std::string> values;  // by getter name, e.g. "UAAToken"
  std::vector<std::string> writes;            // "SetUAAToken=bearer x", ...

  // A setting that was never stored reads as an empty string, the same as one stored empty. Using
  // find keeps the lookup const and adds no entry to the map.
  std::string Get(const std::string& name) const {
    const auto it = values.find(name);
    return it == values.end() ? "" : it->second;
  }
  // Takes the name without its "Set" prefix: Write("UAAToken", "bearer x") stores under "UAAToken"
  // and logs "SetUAAToken=bearer x". Assigning to values directly stores a setting without logging
  // it.
  void Write(const std::string& name, const std::string& value) {
    values[name] = value;
    writes.push_back("Set" + name + "=" + value);
  }

  std::string ConsoleEndpoint() override { return Get("ConsoleEndpoint"); }
  std::string Region() override { return Get("Region"); }
  std::string RegionID() override { return Get("RegionID"); }
  std::string IAMToken() override { return Get("IAMToken"); }
  std::string IAMRefreshToken() override { return Get("IAMRefreshToken"); }
  // The default account is returned even after SetAccount, which logs the call without keeping its
  // argument.
  Account CurrentAccount() override { return {}; }
  bool HasAccount() override { return false; }
  std::string LDXAccountID() override { return Get("LDXAccountID"); }
  std::vector<PluginRepo> PluginRepos() override { return {}; }
  // The empty braces give a default repository and false, so a lookup finds nothing, even after
  // SetPluginRepo.
  std::pair<PluginRepo, bool> FindPluginRepo(const std::string&) override { return {}; }
  std::string Locale() override { return Get("Locale"); }
  std::string Trace() override { return Get("Trace"); }
  std::string ColorEnabled() override { return Get("ColorEnabled"); }
  // Stays 0 whatever SetHTTPTimeout is given.
  std::int64_t HTTPTimeout() override { return 0; }
  std::string CLIInfoEndpoint() override { return Get("CLIInfoEndpoint"); }
  bool CheckCLIVersionDisabled() override { return false; }
  bool UsageStatsDisabled() override { return false; }
  std::string APIEndpoint() override { return Get("APIEndpoint"); }
  std::string APIVersion() override { return Get("APIVersion"); }
  // A fixed answer that does not follow the map: it is false even when "APIEndpoint" has a value.
  bool HasAPIEndpoint() override { return false; }
  std::string AuthenticationEndpoint() override { return Get("AuthenticationEndpoint"); }
  std::string LoggregatorEndpoint() override { return Get("LoggregatorEndpoint"); }
  std::string DopplerEndpoint() override { return Get("DopplerEndpoint"); }
  std::string UAAEndpoint() override { return Get("UAAEndpoint"); }
  std::string RoutingAPIEndpoint() override { return Get("RoutingAPIEndpoint"); }
  std::string SSHOAuthClient() override { return Get("SSHOAuthClient"); }
  std::string MinCFCLIVersion() override { return Get("MinCFCLIVersion"); }
  std::string MinRecommendedCFCLIVersion() override { return Get("MinRecommendedCFCLIVersion"); }
  std::string UAAToken() override { return Get("UAAToken"); }
  std::string UAARefreshToken() override { return Get("UAARefreshToken"); }
  // Does not look at the stored tokens, so code that branches on it takes the logged-out path even
  // with tokens present.
  bool IsLoggedIn() override { return false; }
  std::string Username() override { return Get("Username"); }
  std::string UserEmail() override { return Get("UserEmail"); }
  std::string UserGUID() override { return Get("UserGUID"); }
  OrganizationFields CurrentOrganizationFields() override { return {}; }
  bool HasOrganization() override { return false; }
  SpaceFields CurrentSpaceFields() override { return {}; }
  bool HasSpace() override { return false; }
  bool IsSSLDisabled() override { return false; }
  void SetConsoleEndpoint(const std::string& value) override { Write("ConsoleEndpoint", value); }
  void SetRegion(const std::string& value) override { Write("Region", value); }
  void SetRegionID(const std::string& value) override { Write("RegionID", value); }
  void SetIAMToken(const std::string& value) override { Write("IAMToken", value); }
  void SetIAMRefreshToken(const std::string& value) override { Write("IAMRefreshToken", value); }
  // Logged by name alone, without "=" and a value, so a test can see that the call happened but
  // not what was passed.
  void SetAccount(const Account&) override { writes.push_back("SetAccount"); }
  void SetPluginRepo(const PluginRepo&) override { writes.push_back("SetPluginRepo"); }
  void UnSetPluginRepo(const std::string&) override { writes.push_back("UnSetPluginRepo"); }
  void SetLocale(const std::string& value) override { Write("Locale", value); }
  void SetTrace(const std::string& value) override { Write("Trace", value); }
  void SetColorEnabled(const std::string& value) override { Write("ColorEnabled", value); }
  void SetHTTPTimeout(std::int64_t) override { writes.push_back("SetHTTPTimeout"); }
  void SetCLIInfoEndpoint(const std::string& value) override { Write("CLIInfoEndpoint", value); }
  void SetCheckCLIVersionDisabled(bool) override { writes.push_back("SetCheckCLIVersionDisabled"); }
  void SetUsageStatsDisabled(bool) override { writes.push_back("SetUsageStatsDisabled"); }
  void SetAPIEndpoint(const std::string& value) override { Write("APIEndpoint", value); }
  void SetAPIVersion(const std::string& value) override { Write("APIVersion", value); }
  void SetAuthenticationEndpoint(const std::string& value) override { Write("AuthenticationEndpoint", value); }
  void SetLoggregatorEndpoint(const std::string& value) override { Write("LoggregatorEndpoint", value); }
  void SetDopplerEndpoint(const std::string& value) override { Write("DopplerEndpoint", value); }
  void SetUAAEndpoint(const std::string& value) override { Write("UAAEndpoint", value); }
  void SetRoutingAPIEndpoint(const std::string& value) override { Write("RoutingAPIEndpoint", value); }
  void SetSSHOAuthClient(const std::string& value) override { Write("SSHOAuthClient", value); }
  void SetMinCFCLIVersion(const std::string& value) override { Write("MinCFCLIVersion", value); }
  void SetMinRecommendedCFCLIVersion(const std::string& value) override { Write("MinRecommendedCFCLIVersion", value); }
  void SetUAAToken(const std::string& value) override { Write("UAAToken", value); }
  void SetUAARefreshToken(const std::string& value) override { Write("UAARefreshToken", value); }
  void SetOrganizationFields(const OrganizationFields&) override { writes.push_back("SetOrganizationFields"); }
  void SetSpaceFields(const SpaceFields&) override { writes.push_back("SetSpaceFields"); }
  void SetSSLDisabled(bool) override { writes.push_back("SetSSLDisabled"); }
  // Logs the call and leaves the map as it was: tokens stored earlier can still be read
  // afterwards.
  void ClearSession() override { writes.push_back("ClearSession"); }
  void ClearAPIInfo() override { writes.push_back("ClearAPIInfo"); }
  // One entry per file write: "SetUAATokens=<access>|<refresh>".
  void SetUAATokens(const TokenPair& tokens) override {
    // Assigned directly and not through Write, so that the pair gives one log entry instead of
    // two.
    values["UAAToken"] = tokens.AccessToken;
    values["UAARefreshToken"] = tokens.RefreshToken;
    writes.push_back("SetUAATokens=" + tokens.AccessToken + "|" + tokens.RefreshToken);
  }
  // Stores two pairs and logs two entries, the IAM pair first. With IAM tokens "Bearer A" and "R"
  // and UAA tokens "Bearer UA" and "UR" the log gains "SetIAMTokens=Bearer A|R", then
  // "SetUAATokens=Bearer UA|UR".
  void SetIAMTokens(const IAMTokenPairs& tokens) override {
    values["IAMToken"] = tokens.IAM.AccessToken;
    values["IAMRefreshToken"] = tokens.IAM.RefreshToken;
    writes.push_back("SetIAMTokens=" + tokens.IAM.AccessToken + "|" + tokens.IAM.RefreshToken);
    // Runs whatever the UAA pair holds, so an empty pair overwrites the stored UAA tokens.
    SetUAATokens(tokens.UAA);
  }
  // No other process shares this store: the refresh always runs, with the
  // stored refresh token, and its pair is stored as the setters store it.
  vantle::Status RefreshIAMTokensOnce(const IAMRefresh& refresh) override {
    // The callback gets the refresh token as stored at this moment, so a token saved by an earlier
    // grant is the one that is used.
    auto tokens = refresh(Get("IAMRefreshToken"));
    // A failed refresh returns before anything is stored or logged, which lets tests check that
    // the old tokens survive an error.
    if (!tokens) return std::unexpected(tokens.error());
    SetIAMTokens(*tokens);
    return {};
  }
  // Works like the IAM refresh but stores just the UAA pair; the IAM tokens keep their values.
  vantle::Status RefreshUAATokensOnce(const UAARefresh& refresh) override {
    auto tokens = refresh(Get("UAARefreshToken"));
    if (!tokens) return std::unexpected(tokens.error());
    SetUAATokens(*tokens);
    return {};
  }
};

}  // namespace corvel::testing
