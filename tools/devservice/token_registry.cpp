/*
 * Keeps the access and refresh tokens that are accepted, those of the fixture and those issued
 * later, in maps keyed by the token's text. Authorize looks up a bearer token and counts its use,
 * while Describe looks it up for display without counting. Issue mints new tokens and records them
 * in the same maps, so they are accepted from then on. Nothing here takes a lock, so callers must
 * take turns.
 */
#include "token_registry.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "base64.hpp"

namespace corvel::devservice {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

long long Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string RandomHex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size()));
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // Two digits a byte, high half first: 0xA7 gives "a7", and 16 bytes give 32 digits.
  for (const unsigned char c : raw) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 0xF];
  }
  return hex;
}

}  // namespace

// Splits at the first space after any leading ones: "Bearer  abc " gives "Bearer" and "abc". With
// no space left, the whole text is the scheme and the value is empty.
std::pair<std::string, std::string> SplitAuthorization(std::string_view header) {
  while (!header.empty() && header.front() == ' ') header.remove_prefix(1);
  const std::size_t space = header.find(' ');
  if (space == std::string_view::npos) return {std::string(header), {}};
  std::string_view value = header.substr(space + 1);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  return {std::string(header.substr(0, space)), std::string(value)};
}

TokenRegistry::TokenRegistry(const Fixture& fixture) : fixture_(fixture) {
  for (std::size_t i = 0; i < fixture.auth.accessTokens.size(); ++i) {
    const StaticToken& token = fixture.auth.accessTokens[i];
    std::string user = token.userGuid;
    // A JWT-shaped fixture token names its user the way issued ones do.
    if (user.empty()) {
      if (auto payload = DecodeJwtPayload(token.token)) {
        if (payload->contains("user_id") && (*payload)["user_id"].is_string()) user = (*payload)["user_id"];
      }
    }
    // The id stands for the token in descriptions; "fixture-0" is the first one listed. A token
    // listed twice keeps the later entry.
    accessTokens_[token.token] = {"fixture-" + std::to_string(i), user, token.expiresAfter, 0};
  }
  for (const auto& grant : fixture.auth.uaaRefreshTokens) uaaRefreshTokens_[grant.token] = grant.userGuid;
  for (const auto& grant : fixture.auth.iamRefreshTokens) iamRefreshTokens_[grant.token] = grant.userGuid;
}

AccessCheck TokenRegistry::Authorize(std::string_view authorizationHeader) {
  const auto [scheme, token] = SplitAuthorization(authorizationHeader);
  // Another scheme counts as no token at all, the same as an empty value.
  if (!EqualsIgnoringCase(scheme, "bearer") || token.empty()) return {AccessVerdict::Missing, {}};
  const auto found = accessTokens_.find(token);
  if (found == accessTokens_.end()) return {AccessVerdict::Unknown, {}};
  AccessToken& record = found->second;
  // Expiry goes by uses, not by the clock: with a limit of 2, two requests are granted and the
  // third is refused. Zero or less means no limit. A refusal adds no use.
  if (record.expiresAfter > 0 && record.uses >= record.expiresAfter) return {AccessVerdict::Expired, record.userGuid};
  ++record.uses;
  return {AccessVerdict::Granted, record.userGuid};
}

std::string TokenRegistry::Describe(std::string_view authorizationHeader) const {
  const auto [scheme, value] = SplitAuthorization(authorizationHeader);
  if (EqualsIgnoringCase(scheme, "basic")) {
    // Credentials that do not decode show as an empty name; what follows the colon is left out.
    const auto credentials = Base64Decode(value).value_or("");
    return scheme + " " + credentials.substr(0, credentials.find(':'));
  }
  if (value.empty()) return scheme;
  const auto found = accessTokens_.find(value);
  return scheme + " " + (found == accessTokens_.end() ? std::string("unknown") : found->second.id);
}

std::optional<std::string> TokenRegistry::RefreshTokenOwner(TokenServer server, std::string_view refreshToken) const {
  // The two servers have separate maps, so a refresh token from one is unknown to the other.
  const auto& tokens = server == TokenServer::Uaa ? uaaRefreshTokens_ : iamRefreshTokens_;
  const auto found = tokens.find(refreshToken);
  if (found == tokens.end()) return std::nullopt;
  return found->second;
}

// Once erased, a token has no owner to find, so RefreshTokenOwner must be asked first. Nothing
// happens when the fixture lets refresh tokens be reused or when the token is unknown.
void TokenRegistry::Spend(TokenServer server, std::string_view refreshToken) {
  if (!fixture_.auth.singleUseRefreshTokens) return;
  auto& tokens = server == TokenServer::Uaa ? uaaRefreshTokens_ : iamRefreshTokens_;
  if (const auto found = tokens.find(refreshToken); found != tokens.end()) tokens.erase(found);
}

// A UAA pair is made in either case: for UAA it becomes the main pair, for IAM it is returned
// beside the IAM one. The ids draw on one counter, so a first call for IAM yields uaa-1 and iam-2.
IssuedTokens TokenRegistry::Issue(TokenServer server, const std::string& userGuid, const std::string& grantType,
                                  const AccountLink& link) {
  const User* user = fixture_.FindUser(userGuid);
  const int expiresAfter = fixture_.auth.issuedTokensExpireAfter;
  IssuedTokens tokens;
  const std::string uaaId = "uaa-" + std::to_string(++issued_);
  tokens.uaaAccessToken = MintUaaToken(user, grantType, uaaId);
  // Recorded before the token is moved out below, since its text is the key.
  accessTokens_[tokens.uaaAccessToken] = {uaaId, userGuid, expiresAfter, 0};
  tokens.uaaRefreshToken = NewRefreshToken(TokenServer::Uaa, userGuid);
  if (server == TokenServer::Uaa) {
    tokens.accessToken = std::move(tokens.uaaAccessToken);
    tokens.refreshToken = std::move(tokens.uaaRefreshToken);
    // A moved-from string may hold anything, so both are cleared to be reliably empty.
    tokens.uaaAccessToken.clear();
    tokens.uaaRefreshToken.clear();
    return tokens;
  }
  const std::string iamId = "iam-" + std::to_string(++issued_);
  tokens.accessToken = MintIamToken(user, grantType, iamId, link);
  accessTokens_[tokens.accessToken] = {iamId, userGuid, expiresAfter, 0};
  tokens.refreshToken = NewRefreshToken(TokenServer::Iam, userGuid);
  return tokens;
}

// A null user gives empty claims rather than an error. Issue passes a new `id` each time, which
// keeps payloads minted in the same second apart.
std::string TokenRegistry::MintUaaToken(const User* user, const std::string& grantType, const std::string& id) {
  const long long now = Now();
  Json payload;
  payload["jti"] = id;
  payload["sub"] = user ? user->guid : "";
  payload["scope"] = Json::array({"cloud_controller.read", "cloud_controller.write", "openid"});
  payload["client_id"] = "cf";
  payload["cid"] = "cf";
  payload["grant_type"] = grantType;
  payload["user_id"] = user ? user->guid : "";
  payload["origin"] = "uaa";
  payload["user_name"] = user ? user->name : "";
  payload["email"] = user ? user->email : "";
  payload["iat"] = now;
  // Authorize does not read this claim: a token can still be granted after this time, or run out
  // of uses before it.
  payload["exp"] = now + 1199;
  payload["iss"] = "http://uaa.localhost/oauth/token";
  payload["zid"] = "uaa";
  payload["aud"] = Json::array({"cloud_controller", "openid", "cf"});
  return minter_.Mint(payload);
}

std::string TokenRegistry::MintIamToken(const User* user, const std::string& grantType, const std::string& id,
                                        const AccountLink& link) {
  const long long now = Now();
  Json account;
  account["valid"] = true;
  // The linked account wins over the user's own; with neither, the claim is empty.
  account["bss"] = !link.bss.empty() ? link.bss : (user ? user->account : "");
  if (!link.ldx.empty()) account["ldx"] = link.ldx;
  Json payload;
  payload["jti"] = id;
  payload["iam_id"] = "iam-" + (user ? user->guid : std::string("anonymous"));
  payload["sub"] = user ? user->email : "";
  payload["sub_type"] = "user";
  payload["user_id"] = user ? user->guid : "";
  payload["user_name"] = user ? user->name : "";
  payload["email"] = user ? user->email : "";
  payload["account"] = account;
  payload["iat"] = now;
  payload["exp"] = now + 3600;
  payload["iss"] = "https://iam.localhost/oidc/token";
  payload["grant_type"] = grantType;
  payload["scope"] = "vantle openid";
  payload["client_id"] = "vt";
  return minter_.Mint(payload);
}

std::string TokenRegistry::NewRefreshToken(TokenServer server, const std::string& userGuid) {
  const bool uaa = server == TokenServer::Uaa;
  // Lookups go by the map the token is stored in, not by this prefix.
  std::string token = (uaa ? "uaa-refresh-" : "iam-refresh-") + RandomHex(16);
  (uaa ? uaaRefreshTokens_ : iamRefreshTokens_)[token] = userGuid;
  return token;
}

}  // namespace corvel::devservice
