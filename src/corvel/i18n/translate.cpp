/*
 * Holds one translation function for the whole program, which T calls, GetT exposes by reference
 * and SetT replaces.
 */
#include "corvel/i18n/translate.hpp"

#include <utility>

#include "hostlib/i18n/catalogue.hpp"

namespace corvel::i18n {

namespace {

vantle::i18n::TranslateFunc English() {
  return vantle::i18n::TranslatorFor(std::string(vantle::i18n::kEnglishLanguage));
}

vantle::i18n::TranslateFunc& CurrentT() {
  static vantle::i18n::TranslateFunc current = English();
  return current;
}

}  // namespace

std::string T(std::string_view id, const vantle::i18n::Values& values) { return CurrentT()(id, values); }

const vantle::i18n::TranslateFunc& GetT() { return CurrentT(); }

// An empty function is replaced by the English one, so T has something to call. A reference
// obtained earlier from GetT sees the new function.
void SetT(vantle::i18n::TranslateFunc translate) { CurrentT() = translate ? std::move(translate) : English(); }

}  // namespace corvel::i18n
