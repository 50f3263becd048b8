// The UAA token repository: token requests to the UAA server (refresh and the
// other grant forms), typed errors, and the new UAA pair stored in one write.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "hostlib/authentication/iam_auth_repository.hpp"
#include "hostlib/common/error.hpp"
#include "hostlib/configuration/read_writer.hpp"
#include "hostlib/rest/client.hpp"

namespace vantle::authentication {

struct UAATokenResponse {
  std::string AccessToken;   // "access_token"
  std::string TokenType;     // "token_type"
  std::string RefreshToken;  // "refresh_token"
};
Status DecodeUAATokenResponse(const nlohmann::ordered_json& value, UAATokenResponse& out);

struct UAAError {
  std::string ErrorCode;    // "error"
  std::string Description;  // "error_description"
};
Status DecodeUAAError(const nlohmann::ordered_json& value, UAAError& out);

class UAARepository {
 public:
  // Neither the store nor the client's transport is owned.
  UAARepository(configuration::ReadWriter& config, rest::Client client);

  // The stored UAA access token after the refresh ("<type> <token>").
  Result<std::string> RefreshToken();
  Status AuthenticatePassword(const std::string& username, const std::string& password);
  Status AuthenticateSSO(const std::string& passcode);
  Status AuthenticateAPIKey(const std::string& apiKey);

 private:
  // The new pair of a success answer ("<type> <access token>", refresh token).
  Result<configuration::TokenPair> getToken(const FormFields& fields);
  Status storeTokens(const Result<configuration::TokenPair>& tokens);

  configuration::ReadWriter& config_;
  rest::Client client_;
};

}  // namespace vantle::authentication
