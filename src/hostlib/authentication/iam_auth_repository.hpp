// The IAM token repository: token requests to the IAM server (refresh and the
// other grant forms), typed errors, and the new IAM and UAA pairs stored, each
// file in one write.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostlib/common/error.hpp"
#include "hostlib/configuration/read_writer.hpp"
#include "hostlib/configuration/records.hpp"
#include "hostlib/rest/client.hpp"

namespace vantle::authentication {

struct IAMTokenResponse {
  std::string AccessToken;      // "access_token"
  std::string RefreshToken;     // "refresh_token"
  std::string UAAAccessToken;   // "uaa_token"
  std::string UAARefreshToken;  // "uaa_refresh_token"
  std::string TokenType;        // "token_type"
};
Status DecodeIAMTokenResponse(const nlohmann::ordered_json& value, IAMTokenResponse& out);

struct IAMError {
  std::string ErrorCode;     // "errorCode"
  std::string ErrorMessage;  // "errorMessage"
  std::string ErrorDetails;  // "errorDetails"

  // The details when there are any, else the message.
  const std::string& Description() const { return ErrorDetails.empty() ? ErrorMessage : ErrorDetails; }
};
Status DecodeIAMError(const nlohmann::ordered_json& value, IAMError& out);

// Form fields of one token request, in the order they are added.
using FormFields = std::vector<std::pair<std::string, std::string>>;

class IAMAuthRepository {
 public:
  // Neither the store nor the client's transport is owned. `clientSecret` is
  // the host CLI's, presented with its client ID on every token request.
  IAMAuthRepository(configuration::ReadWriter& config, rest::Client client, std::string clientSecret);

  // The stored IAM access token after the refresh ("<type> <token>").
  Result<std::string> RefreshToken();
  Status AuthenticatePassword(const std::string& username, const std::string& password);
  Status AuthenticateAPIKey(const std::string& apiKey);
  Status AuthenticateSSO(const std::string& passcode);
  Status LinkAccounts(const configuration::AccountsInfo& updatedAccounts);

 private:
  // The new pairs of a success answer.
  Result<configuration::IAMTokenPairs> getToken(const FormFields& fields);
  Status storeTokens(const Result<configuration::IAMTokenPairs>& tokens);

  configuration::ReadWriter& config_;
  rest::Client client_;
  std::string clientSecret_;
};

}  // namespace vantle::authentication
