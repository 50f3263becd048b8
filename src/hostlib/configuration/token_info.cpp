/*
 * Extracts a few claims from the payload of a stored token. Both public functions share
 * DecodePayload, which gives up at the first step that does not succeed, and then map the JSON
 * keys they need through a FieldReader. Either kind of failure ends in a default record, so
 * callers see empty strings rather than an error.
 */
#include "hostlib/configuration/token_info.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include "hostlib/common/base64.hpp"
#include "hostlib/common/json_reader.hpp"

namespace vantle::configuration {
namespace {

// The pieces are views into `text`, which must outlive them. Empty pieces are kept: "a..b" split
// at '.' gives "a", "" and "b", and an empty text gives one empty piece.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// The JSON payload of the stored "<type> <header>.<payload>.<signature>".
std::optional<nlohmann::ordered_json> DecodePayload(const std::string& stored) {
  const auto words = Split(stored, ' ');
  // Exactly one space must separate type and token: with two, words[1] is empty and the segment
  // count below rejects it.
  if (words.size() < 2) return std::nullopt;
  const auto segments = Split(words[1], '.');
  if (segments.size() < 3) return std::nullopt;

  // Tokens leave out the base64 padding; put it back before decoding.
  std::string payload(segments[1]);
  // Base64 text comes in groups of four: 10 characters leave 2 and get "==", 11 leave 3 and get
  // "=". After the first append the remainder is 0, so the second test cannot add more.
  if (payload.size() % 4 == 2) payload += "==";
  if (payload.size() % 4 == 3) payload += "=";
  const auto bytes = base64::URLDecode(payload);
  if (!bytes) return std::nullopt;
  auto parsed = json::Parse(*bytes);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

}  // namespace

IAMTokenInfo NewIAMTokenInfo(const std::string& token) {
  const auto payload = DecodePayload(token);
  if (!payload) return {};
  IAMTokenInfo info;
  json::FieldReader reader(*payload, "IAMTokenInfo");
  reader.ReadRecord("account", info.Accounts, [](const nlohmann::ordered_json& v, AccountsInfo& accounts) {
    json::FieldReader inner(v, "AccountsInfo");
    inner.Read("bss", accounts.AccountID);
    inner.Read("ldx", accounts.LDXAccountID);
    return inner.status();
  });
  // A problem with one field discards the whole record, including fields already read.
  if (!reader.status()) return {};
  return info;
}

UAATokenInfo NewUAATokenInfo(const std::string& token) {
  const auto payload = DecodePayload(token);
  if (!payload) return {};
  UAATokenInfo info;
  json::FieldReader reader(*payload, "UAATokenInfo");
  reader.Read("user_name", info.Username);
  reader.Read("email", info.Email);
  reader.Read("user_id", info.UserGUID);
  if (!reader.status()) return {};
  return info;
}

}  // namespace vantle::configuration
