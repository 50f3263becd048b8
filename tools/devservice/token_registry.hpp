// Which access and refresh tokens the stand-in accepts: the fixture's own and
// those its token servers issued, each access token possibly good for a
// limited number of requests.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "fixture.hpp"
#include "jwt.hpp"

namespace corvel::devservice {

enum class AccessVerdict { Granted, Missing, Unknown, Expired };

struct AccessCheck {
  AccessVerdict verdict = AccessVerdict::Missing;
  std::string userGuid;  // empty when the token stands for nobody in particular
};

enum class TokenServer { Uaa, Iam };

struct IssuedTokens {
  std::string accessToken;
  std::string refreshToken;
  std::string uaaAccessToken;   // IAM only: the Cloud Foundry token issued alongside
  std::string uaaRefreshToken;  // IAM only
};

// Values of an IAM account-linking request.
struct AccountLink {
  std::string bss;
  std::string ldx;
};

class TokenRegistry {
 public:
  explicit TokenRegistry(const Fixture& fixture);

  // Checks an Authorization header ("Bearer <token>", scheme in any case) and
  // counts one use of a token it grants.
  AccessCheck Authorize(std::string_view authorizationHeader);

  // A name for the token in the header that is safe to log: "Bearer uaa-3",
  // "Bearer fixture-0", "Bearer unknown"; "Basic <client id>" for client credentials.
  std::string Describe(std::string_view authorizationHeader) const;

  // The user a refresh token of `server` belongs to; nullopt when unknown.
  std::optional<std::string> RefreshTokenOwner(TokenServer server, std::string_view refreshToken) const;

  // Forgets a refresh token that has been used, when the fixture makes them single-use.
  void Spend(TokenServer server, std::string_view refreshToken);

  IssuedTokens Issue(TokenServer server, const std::string& userGuid, const std::string& grantType,
                     const AccountLink& link = {});

 private:
  struct AccessToken {
    std::string id;
    std::string userGuid;
    int expiresAfter = 0;
    int uses = 0;
  };

  std::string MintUaaToken(const User* user, const std::string& grantType, const std::string& id);
  std::string MintIamToken(const User* user, const std::string& grantType, const std::string& id,
                           const AccountLink& link);
  std::string NewRefreshToken(TokenServer server, const std::string& userGuid);

  const Fixture& fixture_;
  TokenMinter minter_;
  std::map<std::string, AccessToken, std::less<>> accessTokens_;
  std::map<std::string, std::string, std::less<>> uaaRefreshTokens_;  // token -> user guid
  std::map<std::string, std::string, std::less<>> iamRefreshTokens_;
  int issued_ = 0;
};

// Splits "Scheme value" into its scheme and value; the scheme is returned as written.
std::pair<std::string, std::string> SplitAuthorization(std::string_view header);

}  // namespace corvel::devservice
