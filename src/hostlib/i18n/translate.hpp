// Translation: the shared message store that both catalogues feed, {{.NAME}}
// expansion, and the host library's program-wide translation function T.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vantle::i18n {

// Named values for a template, each already in its default textual form.
using Values = std::map<std::string, std::string, std::less<>>;

// A translation function bound to one language of the shared store.
using TranslateFunc = std::function<std::string(std::string_view id, const Values& values)>;

// Expands every {{.NAME}} of `text` with the value of NAME ("<no value>" when
// missing). A text without "{{" comes back unchanged.
std::string Expand(std::string_view text, const Values& values);

// The program-wide store of texts, keyed by language and then identifier. Written
// at start-up and when the plugin is run; only read afterwards.
class MessageStore {
 public:
  void Add(const std::string& language, const std::string& id, const std::string& text);
  const std::string* Find(std::string_view language, std::string_view id) const;

 private:
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> texts_;
};
MessageStore& SharedStore();

// A translation function for `language`: looks the identifier up at call time,
// expands its values, and gives the identifier itself when no text is found or
// the text expands to nothing.
TranslateFunc TranslatorFor(std::string language);

// The host library's translation function, English until SetT replaces it.
std::string T(std::string_view id, const Values& values = {});
void SetT(TranslateFunc translate);

}  // namespace vantle::i18n
