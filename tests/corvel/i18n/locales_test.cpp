/*
 * Checks the lookups behind locale choice: a tag to a catalogue name, a language to its default
 * locale, and a path to a catalogue asset. The two name lookups answer with an empty string when
 * nothing matches, while Asset returns an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "corvel/i18n/assets.hpp"
#include "corvel/i18n/locales.hpp"

namespace corvel::i18n {
namespace {

TEST(LocalesTest, NormailizeLocaleReplacesOnlyTheFirstDash) {
  EXPECT_EQ(NormalizeLocale("en-US"), "en_us");
  EXPECT_EQ(NormalizeLocale("zh-Hans-CN"), "zh_hans-cn");
  EXPECT_EQ(NormalizeLocale("de_DE"), "de_de");
  EXPECT_EQ(NormalizeLocale(""), "");
}

// Chinese regions map to a script: CN and SG to zh_Hans, HK and TW to zh_Hant. ja-JP gives nothing
// even though a ja_JP asset exists.
TEST(LocalesTest, SupportedLocale) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"en-US", "en_US"},   {"en_us", "en_US"},   {"zh-hant", "zh_Hant"}, {"ZH-HANS", "zh_Hans"},
      {"ja-JA", "ja_JA"},   {"ja-JP", ""},        {"zh-CN", "zh_Hans"},   {"zh-SG", "zh_Hans"},
      {"zh-HK", "zh_Hant"}, {"zh-TW", "zh_Hant"}, {"pt-PT", ""},          {"ru-RU", ""},
      {"", ""},             {"de", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(supportedLocale(c.text), c.expected) << c.text;
}

// Case is ignored but the length is not: "DE" matches, "d" and "deu" do not.
TEST(LocalesTest, DefaultLocaleForLang) {
  const struct {
    const char* language;
    const char* expected;
  } cases[] = {{"pt", "pt_BR"}, {"zh", "zh_Hans"}, {"ja", "ja_JA"}, {"DE", "de_DE"},
               {"ru", ""},      {"", ""},          {"d", ""},       {"deu", ""}};
  for (const auto& c : cases) EXPECT_EQ(defaultLocaleForLang(c.language), c.expected) << c.language;
}

TEST(LocalesTest, PluginAssets) {
  EXPECT_EQ(resourcePath, "plugin/i18n/resources");
  // Adding or removing a catalogue changes this count.
  EXPECT_EQ(AssetNames().size(), 11u);
  // Backslashes are accepted as path separators.
  EXPECT_TRUE(Asset("plugin\\i18n\\resources\\ja_JP.all.json"));

  const auto missing = Asset("plugin/i18n/resources/de-DE.all.json");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Asset plugin/i18n/resources/de-DE.all.json not found");
}

}  // namespace
}  // namespace corvel::i18n
