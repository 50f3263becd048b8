// Makes the plugin's translation function give the English texts, whatever the
// machine's locale.
#pragma once

#include <gtest/gtest.h>

#include "corvel/i18n/init.hpp"
#include "corvel/i18n/translate.hpp"

namespace corvel::utils {

inline void UseEnglishTexts() {
  auto english = corvel::i18n::LoadLocale("en_US");
  ASSERT_TRUE(english.has_value()) << english.error().message;
  corvel::i18n::SetT(*english);
}

}  // namespace corvel::utils
