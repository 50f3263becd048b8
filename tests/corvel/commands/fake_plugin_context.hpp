// A plugin context with settable login state, for tests of the commands and
// their common checks.
#pragma once

#include <stdexcept>
#include <string>

#include "hostlib/plugin/plugin_context.hpp"

namespace corvel::testing {

// The defaults describe a user who is logged in with a full target and both tokens, so CheckLogin
// passes until a test changes a field. The getters read the public fields at each call, which lets
// a test alter the state between two runs on the same context. Values that no field backs are
// fixed, mostly to empty ones.
class FakePluginContext : public vantle::plugin::PluginContext {
 public:
  bool loggedIn = true;
  std::string apiEndpoint = "https://api.ng.vantle.example";
  std::string orgName = "my-org";
  // Also decides HasSpace: clearing it takes the target away, while spaceName has no say in that.
  std::string spaceGUID = "space-guid";
  std::string spaceName = "dev";
  std::string uaaToken = "bearer uaa";
  // Kept apart from uaaToken because the login check wants both, and tests clear them one at a
  // time.
  std::string iamToken = "Bearer iam";
  std::string locale;
  std::string userGUID;
  bool orgLookupFails = false;  // CurrentOrg throws, as an unforeseen fault would

  std::string APIEndpoint() override { return apiEndpoint; }
  std::string APIVersion() override { return "2.0"; }
  vantle::configuration::Account CurrentAccount() override { return {}; }
  std::string AccountID() override { return {}; }
  std::string ColorEnabled() override { return {}; }
  std::string CommandNamespace() override { return {}; }
  std::string ConsoleEndpoint() override { return {}; }
  vantle::configuration::OrganizationFields CurrentOrg() override {
    // A plain exception and not an ExitRequest, so it reaches the plugin as something no command
    // planned for.
    if (orgLookupFails) throw std::runtime_error("org lookup broke");
    return {.GUID = "org-guid", .Name = orgName, .QuotaDefinition = {}};
  }
  vantle::configuration::SpaceFields CurrentSpace() override { return {.GUID = spaceGUID, .Name = spaceName}; }
  std::string DopplerEndpoint() override { return {}; }
  std::int64_t HTTPTimeout() override { return 0; }
  bool HasAPIEndpoint() override { return !apiEndpoint.empty(); }
  // Derived from the name, since the organisation GUID returned by CurrentOrg is a constant and is
  // never empty.
  bool HasOrganization() override { return !orgName.empty(); }
  bool HasSpace() override { return !spaceGUID.empty(); }
  std::string IAMRefreshToken() override { return {}; }
  std::string IAMToken() override { return iamToken; }
  std::string IAMTokenEndpoint() override { return {}; }
  bool IsLoggedIn() override { return loggedIn; }
  bool IsSSLDisabled() override { return false; }
  std::string LDXAccountID() override { return {}; }
  std::string Locale() override { return locale; }
  // It returns a reference and there is no object to refer to, so a call ends in an exception.
  vantle::plugin::PluginConfig& GetPluginConfig() override { throw std::logic_error("no plugin config in tests"); }
  std::string PluginDirectory() override { return {}; }
  // Both refreshes fail, so code under test has to manage with the tokens set above.
  vantle::Result<std::string> RefreshIAMToken() override { return vantle::Fail("no refresh in tests"); }
  vantle::Result<std::string> RefreshUAAToken() override { return vantle::Fail("no refresh in tests"); }
  std::string Region() override { return {}; }
  std::string RegionID() override { return {}; }
  std::string Trace() override { return {}; }
  std::string UAAEndpoint() override { return {}; }
  std::string UAARefreshToken() override { return {}; }
  std::string UAAToken() override { return uaaToken; }
  std::string UserEmail() override { return {}; }
  std::string UserGUID() override { return userGUID; }
  std::string Username() override { return {}; }
  bool VersionCheckEnabled() override { return false; }
};

}  // namespace corvel::testing
