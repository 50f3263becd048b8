// Makes the plugin's translation function give one catalogue's texts, English
// by default, whatever the machine's locale.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "corvel/i18n/init.hpp"
#include "corvel/i18n/translate.hpp"

namespace corvel::testing {

inline void UseLocale(const std::string& locale) {
  auto translate = corvel::i18n::LoadLocale(locale);
  ASSERT_TRUE(translate) << translate.error().message;
  corvel::i18n::SetT(*translate);
}

inline void UseEnglishTexts() { UseLocale("en_US"); }

}  // namespace corvel::testing
