// A host configuration that holds only a locale setting, for the locale choice.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "hostlib/configuration/read_writer.hpp"

namespace corvel::i18n::testing {

// Every getter but Locale answers with an empty, zero or false value, so a result that varies
// between two of these readers can come only from the locale they were given.
class LocaleOnlyReader : public vantle::configuration::Reader {
 public:
  explicit LocaleOnlyReader(std::string locale) : locale_(std::move(locale)) {}

  // Gives back the constructor's text unchanged, with no trimming or change of form, so a test
  // controls exactly what the locale choice reads.
  std::string Locale() override { return locale_; }

  std::string ConsoleEndpoint() override { return {}; }
  std::string Region() override { return {}; }
  std::string RegionID() override { return {}; }
  std::string IAMToken() override { return {}; }
  std::string IAMRefreshToken() override { return {}; }
  vantle::configuration::Account CurrentAccount() override { return {}; }
  // Agrees with the empty account above; the other yes-or-no answers match their empty values in
  // the same way, so code may ask either one first.
  bool HasAccount() override { return false; }
  std::string LDXAccountID() override { return {}; }
  std::vector<vantle::configuration::PluginRepo> PluginRepos() override { return {}; }
  // An empty pair holds a default repository and false, whatever name is asked for, in line with
  // the empty list of repositories.
  std::pair<vantle::configuration::PluginRepo, bool> FindPluginRepo(const std::string&) override { return {}; }
  std::string Trace() override { return {}; }
  std::string ColorEnabled() override { return {}; }
  std::int64_t HTTPTimeout() override { return 0; }
  std::string CLIInfoEndpoint() override { return {}; }
  bool CheckCLIVersionDisabled() override { return false; }
  bool UsageStatsDisabled() override { return false; }
  std::string APIEndpoint() override { return {}; }
  std::string APIVersion() override { return {}; }
  bool HasAPIEndpoint() override { return false; }
  std::string AuthenticationEndpoint() override { return {}; }
  std::string LoggregatorEndpoint() override { return {}; }
  std::string DopplerEndpoint() override { return {}; }
  std::string UAAEndpoint() override { return {}; }
  std::string RoutingAPIEndpoint() override { return {}; }
  std::string SSHOAuthClient() override { return {}; }
  std::string MinCFCLIVersion() override { return {}; }
  std::string MinRecommendedCFCLIVersion() override { return {}; }
  std::string UAAToken() override { return {}; }
  std::string UAARefreshToken() override { return {}; }
  // Matches the empty tokens and user fields around it.
  bool IsLoggedIn() override { return false; }
  std::string Username() override { return {}; }
  std::string UserEmail() override { return {}; }
  std::string UserGUID() override { return {}; }
  vantle::configuration::OrganizationFields CurrentOrganizationFields() override { return {}; }
  bool HasOrganization() override { return false; }
  vantle::configuration::SpaceFields CurrentSpaceFields() override { return {}; }
  bool HasSpace() override { return false; }
  bool IsSSLDisabled() override { return false; }

 private:
  // Set once by the constructor; another locale needs another reader.
  std::string locale_;
};

}  // namespace corvel::i18n::testing
