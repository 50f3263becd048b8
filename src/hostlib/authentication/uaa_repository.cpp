/*
 * Trades a refresh token, a password, a passcode or an API key for a token pair at the UAA server.
 * Each grant ends in getToken, which posts the form and turns the reply into a pair or a typed
 * error. The password and passcode grants pass that result on to storeTokens, while RefreshToken
 * hands getToken to the configuration store as a callback and reads the token back from the store.
 */
#include "hostlib/authentication/uaa_repository.hpp"

#include "hostlib/authentication/token_errors.hpp"
#include "hostlib/common/base64.hpp"
#include "hostlib/common/json_reader.hpp"

namespace vantle::authentication {
namespace {

// Compared exactly with the reply's "error" field: this one code becomes InvalidToken, while any
// other code, or none, becomes a Server error.
constexpr std::string_view kInvalidTokenCode = "invalid-token";

}  // namespace

// No read is checked on its own; the result is the reader's status after the last one.
Status DecodeUAATokenResponse(const nlohmann::ordered_json& value, UAATokenResponse& out) {
  json::FieldReader reader(value, "UAATokenResponse");
  reader.Read("access_token", out.AccessToken);
  reader.Read("token_type", out.TokenType);
  reader.Read("refresh_token", out.RefreshToken);
  return reader.status();
}

Status DecodeUAAError(const nlohmann::ordered_json& value, UAAError& out) {
  json::FieldReader reader(value, "UAAError");
  reader.Read("error", out.ErrorCode);
  reader.Read("error_description", out.Description);
  return reader.status();
}

UAARepository::UAARepository(configuration::ReadWriter& config, rest::Client client)
    : config_(config), client_(std::move(client)) {}

Result<std::string> UAARepository::RefreshToken() {
  // The store hands over the refresh token its file holds under the lock:
  // another process may have spent the one this process loaded.
  const Status refreshed = config_.RefreshUAATokensOnce([&](const std::string& refreshToken) {
    return getToken({{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}});
  });
  if (!refreshed) return std::unexpected(refreshed.error());
  // Read back from the store, because the pair the callback fetched is not kept here.
  return config_.UAAToken();
}

Status UAARepository::AuthenticatePassword(const std::string& username, const std::string& password) {
  return storeTokens(getToken({{"grant_type", "password"}, {"username", username}, {"password", password}}));
}

Status UAARepository::AuthenticateSSO(const std::string& passcode) {
  return storeTokens(getToken({{"grant_type", "password"}, {"passcode", passcode}}));
}

// An API key travels as the password of the fixed user name "apikey", so it needs no grant form of
// its own.
Status UAARepository::AuthenticateAPIKey(const std::string& apiKey) { return AuthenticatePassword("apikey", apiKey); }

// Takes the whole Result so that callers can pass getToken's answer straight in; on an error
// SetUAATokens is not called and the error goes back unchanged.
Status UAARepository::storeTokens(const Result<configuration::TokenPair>& tokens) {
  if (!tokens) return std::unexpected(tokens.error());
  config_.SetUAATokens(*tokens);
  return {};
}

Result<configuration::TokenPair> UAARepository::getToken(const FormFields& fields) {
  rest::Request request("POST", config_.AuthenticationEndpoint() + "/oauth/token");
  // Client "cf" has an empty secret.
  request.Set("Authorization", "Basic " + base64::StdEncode("cf:"));
  request.Field("scope", "");
  for (const auto& [key, value] : fields) request.Field(key, value);

  UAATokenResponse tokens;
  UAAError apiError;
  // Both records are captured by reference and filled while Do runs, so they must be declared
  // before the call and outlive it.
  const rest::Reply reply =
      client_.Do(request, rest::Target::Record([&](const auto& v) { return DecodeUAATokenResponse(v, tokens); }),
                 rest::Target::Record([&](const auto& v) { return DecodeUAAError(v, apiError); }));
  // This check has to come first: the response is dereferenced right after it.
  if (reply.error) return std::unexpected(*reply.error);

  const long status = reply.response->status;
  if (status < 200 || status > 299) {
    if (apiError.ErrorCode == kInvalidTokenCode) return std::unexpected(InvalidTokenError(apiError.Description));
    // An error record without a code is still a failure: the stored tokens stay.
    return std::unexpected(ServerError(status, apiError.ErrorCode, apiError.Description));
  }

  return configuration::TokenPair{tokens.TokenType + " " + tokens.AccessToken, tokens.RefreshToken};
}

}  // namespace vantle::authentication
