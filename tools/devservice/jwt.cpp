/*
 * Mints HS256 tokens and reads payloads back. The key is drawn at random for each TokenMinter, so
 * signatures from two minters differ. DecodeJwtPayload needs no key: it takes what lies between
 * the first two dots and does not look at the signature.
 */
#include "jwt.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <random>

#include "base64.hpp"

namespace corvel::devservice {

TokenMinter::TokenMinter() : key_(32, '\0') {
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key_.data()), static_cast<int>(key_.size())) != 1) {
    // Signatures are never checked against outside keys; any unpredictable key serves.
    std::random_device device;
    for (auto& byte : key_) byte = static_cast<char>(device());
  }
}

std::string TokenMinter::Mint(const Json& payload) const {
  static const std::string kHeader = Base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
  // The HMAC covers this encoded text, so the very same string must go into the token.
  const std::string signingInput = kHeader + "." + Base64UrlEncode(DumpJson(payload));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
       reinterpret_cast<const unsigned char*>(signingInput.data()), signingInput.size(), digest, &length);
  // The digest is raw bytes that may include zeros, hence the explicit length.
  return signingInput + "." + Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::optional<Json> DecodeJwtPayload(std::string_view token) {
  const std::size_t first = token.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = token.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto bytes = Base64Decode(token.substr(first + 1, second - first - 1));
  if (!bytes) return std::nullopt;
  auto payload = ParseJson(*bytes);
  // Valid JSON that is not an object, such as an array, also gives nullopt.
  if (!payload || !payload->is_object()) return std::nullopt;
  return std::move(*payload);
}

}  // namespace corvel::devservice
