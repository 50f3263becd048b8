/*
 * Writes the two JSON files that make the program under test see a logged-in user. WriteLoginState
 * takes both paths from the helpers, which tests can also use to find the files, and calling it
 * again with a changed state replaces the login.
 */
#include "e2e/login_state.hpp"

#include <nlohmann/json.hpp>

#include "support/temp_dir.hpp"

namespace corvel::e2e {

std::filesystem::path VTConfigFile(const std::filesystem::path& vantleHome) {
  return vantleHome / ".vantle" / "config.json";
}

std::filesystem::path CFConfigFile(const std::filesystem::path& vantleHome) {
  return vantleHome / ".vantle" / ".cf" / "config.json";
}

void WriteLoginState(const std::filesystem::path& vantleHome, const LoginState& state) {
  // The Cloud Foundry file lies one folder deeper, so creating its parent creates the folder of
  // the VT file too.
  std::filesystem::create_directories(CFConfigFile(vantleHome).parent_path());
  const nlohmann::ordered_json vt = {
      {"Region", "us-south"},
      {"IAMToken", state.iamToken},
      {"IAMRefreshToken", "demo-iam-refresh-token"},
      {"Locale", "en_US"},
  };
  // ordered_json keeps the keys in the order written here; plain json would sort them.
  const nlohmann::ordered_json cf = {
      {"ConfigVersion", 3},
      {"Target", state.target},
      {"APIVersion", "2.75.0"},
      {"AuthorizationEndpoint", state.uaaEndpoint},
      {"UaaEndpoint", state.uaaEndpoint},
      {"AccessToken", state.accessToken},
      {"RefreshToken", state.refreshToken},
      {"UAAOAuthClient", "cf"},
      {"UAAOAuthClientSecret", ""},
      {"OrganizationFields", {{"GUID", state.orgGUID}, {"Name", state.orgName}}},
      {"SpaceFields", {{"GUID", state.spaceGUID}, {"Name", state.spaceName}}},
      {"Locale", "en_US"},
  };
  corvel::testing::WriteFile(VTConfigFile(vantleHome), vt.dump(2));
  corvel::testing::WriteFile(CFConfigFile(vantleHome), cf.dump(2));
}

}  // namespace corvel::e2e
