/*
 * Turns service answers into message text: the list functions share one bracketing helper and
 * differ only in how an entry is worded, while the other two work on a whole body.
 */
#include "corvel/api/error_text.hpp"

#include "hostlib/common/json_encoder.hpp"

namespace corvel::api {

namespace {

template <class T, class Entry>
std::string Bracketed(const std::vector<T>& items, Entry entry) {
  // An empty list gives "[]".
  std::string text = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ' ';
    text += entry(items[i]);
  }
  text += ']';
  return text;
}

}  // namespace

std::string BodyExcerpt(std::string_view body) {
  constexpr std::size_t kShownBytes = 64 * 1024;
  if (body.size() <= kShownBytes) return std::string(body);
  // The loop tests the first byte left out, which exists because the body is longer than the
  // limit. If a three-byte character starts at 65535, byte 65536 is a continuation byte, so the
  // cut moves back to 65535.
  std::size_t cut = kShownBytes;
  // Back to the first byte of a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;
  return std::string(body.substr(0, cut)) + "... (" + std::to_string(body.size()) + " bytes in all)";
}

std::string ErrorListText(const std::vector<std::string>& errors) {
  return Bracketed(errors, [](const std::string& error) { return error; });
}

std::string ParseErrorListText(const std::vector<models::ParseError>& errors) {
  return Bracketed(errors, [](const models::ParseError& error) {
    return "{" + error.Code + " " + error.Field + " " + error.Message + " " + error.Resource + "}";
  });
}

std::string MessageListText(const std::vector<models::Message>& messages) {
  return Bracketed(messages, [](const models::Message& message) { return "{" + message.Message + "}"; });
}

std::string PrintFormattedJSON(std::string_view json) {
  std::string out;
  if (!vantle::json::Reindent(json, 4, out)) return std::string(json);
  return out;
}

}  // namespace corvel::api
