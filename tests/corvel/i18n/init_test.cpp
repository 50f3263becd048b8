/*
 * Drives locale choice and translation start-up with scripted inputs: a reader that supplies the
 * configured locale and a detector that returns fixed strings. The table checks ChooseLocale on
 * its own, while the fixture's tests load catalogues through Init and look at the texts that come
 * back. T reads whatever function SetT installed last, so a test installs its own before calling
 * T, and the fixture removes it afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "corvel/i18n/init.hpp"
#include "corvel/i18n/translate.hpp"
#include "fake_reader.hpp"
#include "support/temp_dir.hpp"

namespace corvel::i18n {
namespace {

class FixedDetector : public Detector {
 public:
  // Language comes first here, but ChoiceCase lists the locale first. Both are strings, so a
  // swapped call would still compile.
  FixedDetector(std::string language, std::string locale)
      : language_(std::move(language)), locale_(std::move(locale)) {}
  std::string DetectLanguage() override { return language_; }
  std::string DetectLocale() override { return locale_; }

 private:
  std::string language_;
  std::string locale_;
};

// An empty string means nothing configured or nothing detected. For {"", "pt-PT", "pt", "pt_BR"}
// the detected locale matches no catalogue, so the language pt decides.
struct ChoiceCase {
  const char* configured;
  const char* detectedLocale;
  const char* detectedLanguage;
  const char* expected;
};

class ChooseLocaleTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseLocaleTest, PicksTheLocale) {
  const ChoiceCase& c = GetParam();
  testing::LocaleOnlyReader config(c.configured);
  FixedDetector detector(c.detectedLanguage, c.detectedLocale);
  EXPECT_EQ(ChooseLocale(&config, detector), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ChooseLocaleTest,
    ::testing::Values(
        // A configured catalogue name wins, even one detection would never pick.
        ChoiceCase{"fr_FR", "de-DE", "de", "fr_FR"}, ChoiceCase{"ja_JP", "", "", "ja_JP"},
        // A configured name spelt otherwise is read like a detected tag.
        ChoiceCase{"de-DE", "it-IT", "it", "de_DE"}, ChoiceCase{"de_de", "", "", "de_DE"},
        ChoiceCase{"ja-JP", "", "", "ja_JA"}, ChoiceCase{"ru_RU", "it-IT", "it", "it_IT"},
        ChoiceCase{"nonsense", "", "", "en_US"},
        // Detection.
        ChoiceCase{"", "de-DE", "de", "de_DE"}, ChoiceCase{"", "ja-JP", "ja", "ja_JA"},
        ChoiceCase{"", "zh-TW", "zh", "zh_Hant"}, ChoiceCase{"", "zh-CN", "zh", "zh_Hans"},
        ChoiceCase{"", "zh-SG", "zh", "zh_Hans"}, ChoiceCase{"", "zh-HK", "zh", "zh_Hant"},
        ChoiceCase{"", "pt-PT", "pt", "pt_BR"}, ChoiceCase{"", "ru-RU", "ru", "en_US"},
        ChoiceCase{"", "", "", "en_US"}));

// The table's suite is registered as Steps/ChooseLocaleTest, so this plain test can share the name
// without clashing with its fixture.
TEST(ChooseLocaleTest, NoConfigurationMeansDetection) {
  FixedDetector detector("ko", "");
  EXPECT_EQ(ChooseLocale(nullptr, detector), "ko_KR");
}

class InitTest : public ::testing::Test {
 protected:
  // The installed function outlives the test body; without this reset the next test could read
  // texts in this one's language.
  void TearDown() override { SetT(nullptr); }
};

TEST_F(InitTest, EnglishTexts) {
  testing::LocaleOnlyReader config("");
  FixedDetector detector("", "");
  SetT(Init(&config, detector));
  EXPECT_EQ(T("NoAppsInSpace_SPACE", {{"SPACE", "dev"}}), "There are no apps in dev");
  EXPECT_EQ(T("IncorrectUsage"), "Incorrect Usage.\n");
  EXPECT_EQ(T("Valid"), "Valid");
  EXPECT_EQ(T("{{.OPENAPIENDPOINT}}", {{"OPENAPIENDPOINT", "https://x/spec"}}), "https://x/spec");
  EXPECT_EQ(T("MESSAGE", {{"MESSAGE", "passed through"}}), "passed through");
  // An id without a text comes back unchanged.
  EXPECT_EQ(T("NotInAnyCatalogue"), "NotInAnyCatalogue");
  // A placeholder without an argument is filled with "<no value>" and the rest of the text is
  // kept.
  EXPECT_EQ(T("AppDNE_APP"), "<no value> does not exist in this space");
}

TEST_F(InitTest, DetectedGerman) {
  FixedDetector detector("de", "de-DE");
  SetT(Init(nullptr, detector));
  EXPECT_EQ(T("PlatformFail"), "Kein Plattformflag angegeben");
  EXPECT_EQ(T("NoAppsInSpace_SPACE", {{"SPACE", "dev"}}), "In dev gibt es keine Apps");
}

TEST_F(InitTest, ConfiguredJapaneseOfJapanLoadsItsOwnCatalogue) {
  testing::LocaleOnlyReader config("ja_JP");
  FixedDetector detector("en", "en-US");
  // The function is called directly and not installed, so T plays no part in this test.
  const vantle::i18n::TranslateFunc translate = Init(&config, detector);
  EXPECT_EQ(translate("PlatformFail", {}), "プラットフォーム・フラグが指定されていません");
  // The texts live under the language of the ja_JP file, not under ja_JA's.
  EXPECT_NE(vantle::i18n::SharedStore().Find("ja-jp", "PlatformFail"), nullptr);
}

TEST_F(InitTest, StartUpFollowsTheSystemLocale) {
  // LC_ALL and LC_MESSAGES outrank LANG under POSIX, so a value from the machine running the test
  // would hide the French setting.
  const corvel::testing::ScopedEnv lcAll("LC_ALL", std::nullopt);
  const corvel::testing::ScopedEnv lcMessages("LC_MESSAGES", std::nullopt);
  const corvel::testing::ScopedEnv lang("LANG", "fr_FR.UTF-8");
  testing::LocaleOnlyReader config("");
  // Takes no detector and installs T itself, which is why no SetT call follows.
  InitPluginTranslations(&config);
  EXPECT_EQ(T("PlatformFail"), "Aucun indicateur de plateforme n'a été fourni");
}

TEST_F(InitTest, LoadLocaleNeedsAnExactCatalogueName) {
  EXPECT_TRUE(LoadLocale("zh_Hans"));
  // Case matters here, although supportedLocale accepts zh-hans in any case.
  const auto missing = LoadLocale("zh_hans");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Asset plugin/i18n/resources/zh_hans.all.json not found");
}

}  // namespace
}  // namespace corvel::i18n
