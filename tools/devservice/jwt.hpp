// JSON Web Tokens as the token servers issue them: "header.payload.signature",
// base64url without padding, signed with HMAC-SHA256 under a key that lives
// as long as the process.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "json_text.hpp"

namespace corvel::devservice {

class TokenMinter {
 public:
  TokenMinter();

  std::string Mint(const Json& payload) const;

 private:
  std::string key_;
};

// The payload of a JWT-shaped token; nullopt when it has no such shape.
std::optional<Json> DecodeJwtPayload(std::string_view token);

}  // namespace corvel::devservice
