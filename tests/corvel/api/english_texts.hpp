// Makes the plugin's translation function give the English catalogue texts.
#pragma once

#include "corvel/i18n/init.hpp"
#include "corvel/i18n/translate.hpp"

namespace corvel::api::testing {

inline void UseEnglishTexts() {
  static const bool loaded = [] {
    auto translate = corvel::i18n::LoadLocale("en_US");
    if (translate) corvel::i18n::SetT(*translate);
    return translate.has_value();
  }();
  (void)loaded;
}

}  // namespace corvel::api::testing
