// The host CLI's configuration files as a logged-in user of the example world
// leaves them: the VT file and the Cloud Foundry file under VANTLE_HOME.
#pragma once

#include <filesystem>
#include <string>

namespace corvel::e2e {

struct LoginState {
  std::string target;         // the API endpoint
  std::string uaaEndpoint;    // AuthorizationEndpoint and UaaEndpoint
  std::string accessToken;    // as stored: "bearer <token>"
  std::string refreshToken;   // UAA refresh token
  std::string iamToken;       // as stored; the login check needs one
  std::string orgGUID;
  std::string orgName;
  std::string spaceGUID;      // empty: no space targeted
  std::string spaceName;
};

// The VT file and the Cloud Foundry file below `vantleHome`.
std::filesystem::path VTConfigFile(const std::filesystem::path& vantleHome);
std::filesystem::path CFConfigFile(const std::filesystem::path& vantleHome);

void WriteLoginState(const std::filesystem::path& vantleHome, const LoginState& state);

}  // namespace corvel::e2e
