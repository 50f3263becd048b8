#include "hostlib/i18n/translate.hpp"

#include <utility>

#include "hostlib/i18n/catalogue.hpp"

namespace vantle::i18n {

void MessageStore::Add(const std::string& language, const std::string& id, const std::string& text) {
  // The catalogue added last wins: the host's texts replace the plugin's.
  texts_[language][id] = text;
}

const std::string* MessageStore::Find(std::string_view language, std::string_view id) const {
  const auto byLanguage = texts_.find(language);
  if (byLanguage == texts_.end()) return nullptr;
  const auto text = byLanguage->second.find(id);
  return text == byLanguage->second.end() ? nullptr : &text->second;
}

MessageStore& SharedStore() {
  static MessageStore store;
  return store;
}

TranslateFunc TranslatorFor(std::string language) {
  return [language = std::move(language)](std::string_view id, const Values& values) {
    const std::string* text = SharedStore().Find(language, id);
    if (text == nullptr) return std::string(id);
    std::string expanded = Expand(*text, values);
    return expanded.empty() ? std::string(id) : expanded;
  };
}

namespace {

TranslateFunc& CurrentT() {
  static TranslateFunc current = TranslatorFor(std::string(kEnglishLanguage));
  return current;
}

}  // namespace

std::string T(std::string_view id, const Values& values) { return CurrentT()(id, values); }

void SetT(TranslateFunc translate) {
  // An empty function would throw on the next call; English is the safe stand-in.
  CurrentT() = translate ? std::move(translate) : TranslatorFor(std::string(kEnglishLanguage));
}

}  // namespace vantle::i18n
