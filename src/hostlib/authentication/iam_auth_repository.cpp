/*
 * Turns each way of logging in into one POST to the IAM token endpoint and keeps the token pairs
 * that come back. The public methods differ mainly in the grant fields they give getToken, which
 * sends the request and turns a refusal into a typed error. Logins and account linking then pass
 * the outcome to storeTokens, while RefreshToken lets the store call getToken back and afterwards
 * reads the new token from it.
 */
#include "hostlib/authentication/iam_auth_repository.hpp"

#include "hostlib/authentication/iam_token_endpoint.hpp"
#include "hostlib/authentication/token_errors.hpp"
#include "hostlib/common/base64.hpp"
#include "hostlib/common/json_reader.hpp"

namespace vantle::authentication {
namespace {

constexpr std::string_view kClientID = "vt";
constexpr std::string_view kInvalidTokenCode = "VTNIM0407E";

}  // namespace

Status DecodeIAMTokenResponse(const nlohmann::ordered_json& value, IAMTokenResponse& out) {
  // The single reads are not checked one by one; the reader's status at the end speaks for the
  // whole record.
  json::FieldReader reader(value, "IAMTokenResponse");
  reader.Read("access_token", out.AccessToken);
  reader.Read("refresh_token", out.RefreshToken);
  reader.Read("uaa_token", out.UAAAccessToken);
  reader.Read("uaa_refresh_token", out.UAARefreshToken);
  reader.Read("token_type", out.TokenType);
  return reader.status();
}

Status DecodeIAMError(const nlohmann::ordered_json& value, IAMError& out) {
  json::FieldReader reader(value, "IAMError");
  reader.Read("errorCode", out.ErrorCode);
  reader.Read("errorMessage", out.ErrorMessage);
  reader.Read("errorDetails", out.ErrorDetails);
  return reader.status();
}

IAMAuthRepository::IAMAuthRepository(configuration::ReadWriter& config, rest::Client client, std::string clientSecret)
    : config_(config), client_(std::move(client)), clientSecret_(std::move(clientSecret)) {}

Result<std::string> IAMAuthRepository::RefreshToken() {
  // The store hands over the refresh token its file holds under the lock:
  // another process may have spent the one this process loaded.
  const Status refreshed = config_.RefreshIAMTokensOnce([&](const std::string& refreshToken) {
    return getToken({{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}});
  });
  if (!refreshed) return std::unexpected(refreshed.error());
  // The callback hands its pairs to the store and not to this method, so the access token is read
  // back from there.
  return config_.IAMToken();
}

Status IAMAuthRepository::AuthenticatePassword(const std::string& username, const std::string& password) {
  return storeTokens(getToken({{"grant_type", "password"}, {"username", username}, {"password", password}}));
}

Status IAMAuthRepository::AuthenticateAPIKey(const std::string& apiKey) {
  return storeTokens(getToken({{"grant_type", "urn:ambrel:params:oauth:grant-type:apikey"}, {"apikey", apiKey}}));
}

Status IAMAuthRepository::AuthenticateSSO(const std::string& passcode) {
  return storeTokens(getToken({{"grant_type", "urn:ambrel:params:oauth:grant-type:passcode"}, {"passcode", passcode}}));
}

// A refresh grant with the two account IDs as extra fields; the pairs in the answer replace the
// stored ones.
Status IAMAuthRepository::LinkAccounts(const configuration::AccountsInfo& updatedAccounts) {
  return storeTokens(getToken({{"grant_type", "refresh_token"},
                               {"refresh_token", config_.IAMRefreshToken()},
                               {"bss_account", updatedAccounts.AccountID},
                               {"ldx_account", updatedAccounts.LDXAccountID}}));
}

// Takes the whole Result so that callers can pass getToken's outcome straight in; a failed request
// returns its error before config_ is touched.
Status IAMAuthRepository::storeTokens(const Result<configuration::IAMTokenPairs>& tokens) {
  if (!tokens) return std::unexpected(tokens.error());
  config_.SetIAMTokens(*tokens);
  return {};
}

Result<configuration::IAMTokenPairs> IAMAuthRepository::getToken(const FormFields& fields) {
  rest::Request request("POST", IAMTokenEndpoint(config_.APIEndpoint()) + "/oidc/token");
  // Basic authentication encodes the ID and the secret joined by a colon: with the secret "s" the
  // encoded text is "vt:s".
  request.Set("Authorization",
              "Basic " + base64::StdEncode(std::string(kClientID) + ":" + clientSecret_));
  // Sent with every grant: the response type asks for IAM and UAA tokens together, which is why
  // one answer yields two pairs.
  request.Field("response_type", "cloud_iam,uaa").Field("uaa_client_id", "cf").Field("uaa_client_secret", "");
  for (const auto& [key, value] : fields) request.Field(key, value);

  // Both records must outlive the call below, since the decoders fill them by reference.
  IAMTokenResponse tokens;
  IAMError apiError;
  const rest::Reply reply =
      client_.Do(request, rest::Target::Record([&](const auto& v) { return DecodeIAMTokenResponse(v, tokens); }),
                 rest::Target::Record([&](const auto& v) { return DecodeIAMError(v, apiError); }));
  // This check has to come first, because the response is dereferenced right after it.
  if (reply.error) return std::unexpected(*reply.error);

  const long status = reply.response->status;
  // Any status outside 200 to 299 fails, a 302 as much as a 401. The one code kInvalidTokenCode
  // gets its own error type, so callers can tell a rejected token from other server errors.
  if (status < 200 || status > 299) {
    if (apiError.ErrorCode == kInvalidTokenCode) return std::unexpected(InvalidTokenError(apiError.Description()));
    // An error record without a code is still a failure: the stored tokens stay.
    return std::unexpected(ServerError(status, apiError.ErrorCode, apiError.Description()));
  }

  // The same token type serves both access tokens.
  return configuration::IAMTokenPairs{{tokens.TokenType + " " + tokens.AccessToken, tokens.RefreshToken},
                                      {tokens.TokenType + " " + tokens.UAAAccessToken, tokens.UAARefreshToken}};
}

}  // namespace vantle::authentication
