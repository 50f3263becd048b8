// Base64 for the stand-in: the standard alphabet for Basic credentials and the
// URL-safe, unpadded alphabet of JSON Web Tokens.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvel::devservice {

std::string Base64UrlEncode(std::string_view bytes);
// Accepts both alphabets, with or without padding; nullopt for anything else.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace corvel::devservice
