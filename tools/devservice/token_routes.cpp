/*
 * Answers the two token endpoints, trading a refresh token for a new access and refresh token.
 * Each handler runs a ladder of checks, from path and method through Basic credentials and body
 * type to grant type and refresh token, and the first one that fails sends its error and returns.
 * A request that passes has its token's owner looked up, the old token spent and new ones issued,
 * all through state.tokens, which both handlers share. The two differ in the client they accept,
 * the shape of their errors and some status codes.
 */
#include "token_routes.hpp"

#include <chrono>

#include "base64.hpp"

namespace corvel::devservice {
namespace {

// The client id and secret of a Basic Authorization header.
std::optional<std::pair<std::string, std::string>> BasicCredentials(const Exchange& exchange) {
  // The scheme is accepted in two spellings, "Basic" and "basic". Another scheme, undecodable
  // base64 or a missing colon gives nullopt, which both handlers answer with 401.
  const auto [scheme, value] = SplitAuthorization(exchange.Header("Authorization"));
  if (scheme != "Basic" && scheme != "basic") return std::nullopt;
  const auto decoded = Base64Decode(value);
  if (!decoded) return std::nullopt;
  // Splitting at the first colon lets a secret hold colons itself: "id:a:b" gives "id" and "a:b",
  // and "cf:" gives "cf" with an empty secret.
  const std::size_t colon = decoded->find(':');
  if (colon == std::string::npos) return std::nullopt;
  return std::make_pair(decoded->substr(0, colon), decoded->substr(colon + 1));
}

// Compares just the start of the value, so a parameter such as "; charset=utf-8" may follow. The
// comparison is case-sensitive.
bool IsFormBody(const Exchange& exchange) {
  return exchange.Header("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
}

bool IsTokenPath(const Exchange& exchange, const char* first, const char* second) {
  return exchange.segments.size() == 2 && exchange.segments[0] == first && exchange.segments[1] == second;
}

void SendUaaError(Exchange& exchange, int status, const std::string& code, const std::string& description) {
  SendJson(exchange.response, status, Json{{"error", code}, {"error_description", description}});
}

void SendIamError(Exchange& exchange, int status, const std::string& code, const std::string& message) {
  SendJson(exchange.response, status,
           Json{{"errorCode", code}, {"errorMessage", message}, {"context", Json{{"requestType", "token"}}}});
}

long long Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

void HandleUaa(ServiceState& state, Exchange& exchange) {
  if (!IsTokenPath(exchange, "oauth", "token") || exchange.request.method != "POST") {
    return SendUaaError(exchange, 404, "not_found", "No such endpoint");
  }
  const auto credentials = BasicCredentials(exchange);
  // The secret must be present but empty, so the header has to carry "cf:" in base64; "cf" without
  // the colon yields no credentials at all.
  if (!credentials || credentials->first != "cf" || !credentials->second.empty()) {
    return SendUaaError(exchange, 401, "unauthorized", "Bad credentials");
  }
  if (!IsFormBody(exchange)) {
    return SendUaaError(exchange, 400, "invalid_request", "The request body must be form-encoded");
  }
  const FormValues form = ParseFormValues(exchange.request.body);
  const std::string grantType = FindValue(form, "grant_type").value_or("");
  if (grantType != "refresh_token") {
    return SendUaaError(exchange, 400, "unsupported_grant_type",
                        "Unsupported grant type: " + (grantType.empty() ? std::string("none") : grantType));
  }
  const std::string refreshToken = FindValue(form, "refresh_token").value_or("");
  const auto owner = state.tokens.RefreshTokenOwner(TokenServer::Uaa, refreshToken);
  if (refreshToken.empty() || !owner) {
    return SendUaaError(exchange, 401, "invalid-token", "The refresh token is not valid or has expired");
  }
  // The lookup has to come before this call, which may drop the entry that names the owner. The
  // owner was returned by value, so Issue can still use it.
  state.tokens.Spend(TokenServer::Uaa, refreshToken);
  const IssuedTokens tokens = state.tokens.Issue(TokenServer::Uaa, *owner, grantType);
  SendJson(exchange.response, 200,
           Json{{"access_token", tokens.accessToken},
                {"token_type", "bearer"},
                {"refresh_token", tokens.refreshToken},
                {"expires_in", 1199},
                {"scope", "cloud_controller.read cloud_controller.write openid"}});
}

void HandleIam(ServiceState& state, Exchange& exchange) {
  // Tested ahead of the path, so a request over plain http gets 403 even for an unknown endpoint.
  if (exchange.scheme != "https") {
    return SendIamError(exchange, 403, "VTNIM0003E", "The IAM token server answers over https only");
  }
  if (!IsTokenPath(exchange, "oidc", "token") || exchange.request.method != "POST") {
    return SendIamError(exchange, 404, "VTNIM0404E", "No such endpoint");
  }
  const auto credentials = BasicCredentials(exchange);
  if (!credentials || credentials->first != "vt" || credentials->second != state.iamClientSecret) {
    return SendIamError(exchange, 401, "VTNIM0314E", "The client credentials are not valid");
  }
  if (!IsFormBody(exchange)) {
    return SendIamError(exchange, 400, "VTNIM0101E", "The request body must be form-encoded");
  }
  const FormValues form = ParseFormValues(exchange.request.body);
  const std::string grantType = FindValue(form, "grant_type").value_or("");
  if (grantType != "refresh_token") {
    return SendIamError(exchange, 400, "VTNIM0102E",
                        "Unsupported grant type: " + (grantType.empty() ? std::string("none") : grantType));
  }
  const std::string refreshToken = FindValue(form, "refresh_token").value_or("");
  const auto owner = state.tokens.RefreshTokenOwner(TokenServer::Iam, refreshToken);
  // A bad refresh token is a 400 here, where HandleUaa answers 401.
  if (refreshToken.empty() || !owner) {
    return SendIamError(exchange, 400, "VTNIM0407E", "Provided refresh token is invalid or expired.");
  }
  // Absent account fields become empty strings, which equals the default link that HandleUaa
  // leaves to Issue.
  const AccountLink link{FindValue(form, "bss_account").value_or(""), FindValue(form, "ldx_account").value_or("")};
  state.tokens.Spend(TokenServer::Iam, refreshToken);
  const IssuedTokens tokens = state.tokens.Issue(TokenServer::Iam, *owner, grantType, link);
  Json body{{"access_token", tokens.accessToken}, {"refresh_token", tokens.refreshToken}};
  // The Cloud Foundry pair comes along only when the client asks for it.
  if (FindValue(form, "response_type").value_or("").find("uaa") != std::string::npos) {
    // The test above looks for "uaa" anywhere in the value, so a combined response type such as
    // "cloud_iam uaa" qualifies too.
    body["uaa_token"] = tokens.uaaAccessToken;
    body["uaa_refresh_token"] = tokens.uaaRefreshToken;
  }
  body["token_type"] = "Bearer";
  body["expires_in"] = 3600;
  // An absolute time in seconds beside the relative expires_in: at 1700000000 it is 1700003600.
  // Both must use the same lifetime.
  body["expiration"] = Now() + 3600;
  body["scope"] = "vantle openid";
  SendJson(exchange.response, 200, body);
}

}  // namespace corvel::devservice
