/*
 * Follows the host's catalogues from asset name to translated text. The first tests read the raw
 * assets and the locale names made from them, and the later ones check which catalogue Tfunc picks
 * for a list of locales. SetT installs the chosen function process-wide and T then answers through
 * it, so the shared fixture puts the default back after each test. The picked catalogue is
 * recognised by its text for one probe identifier, not by a language name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "hostlib/common/exit_request.hpp"
#include "hostlib/i18n/host_catalogue.hpp"

namespace vantle::i18n {
namespace {

class HostCatalogueTest : public ::testing::Test {
 protected:
  // The function given to SetT outlives the test that set it. Without this reset, the Spanish
  // function installed by SpanishHostTexts would still answer T in whichever test runs next.
  void TearDown() override { SetT(nullptr); }
};

TEST_F(HostCatalogueTest, AssetNamesListTheTenCatalogues) {
  std::vector<std::string> names = AssetNames();
  // The order of AssetNames is not part of what is checked, so both sides are compared sorted.
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected = {
      "i18n/resources/de_DE.all.json", "i18n/resources/en_US.all.json",   "i18n/resources/es_ES.all.json",
      "i18n/resources/fr_FR.all.json", "i18n/resources/it_IT.all.json",   "i18n/resources/ja_JA.all.json",
      "i18n/resources/ko_KR.all.json", "i18n/resources/pt_BR.all.json",   "i18n/resources/zh_Hans.all.json",
      "i18n/resources/zh_Hant.all.json"};
  EXPECT_EQ(names, expected);
}

TEST_F(HostCatalogueTest, AssetLookupAndItsErrors) {
  // Backslashes work as separators too: this finds the same asset as
  // "i18n/resources/en_US.all.json".
  const auto english = Asset("i18n\\resources\\en_US.all.json");
  ASSERT_TRUE(english) << english.error().message;
  EXPECT_NE(english->find("\"id\": \"Unable to save plugin config: \""), std::string::npos);

  // The Japanese asset is named ja_JA, so the usual locale code ja_JP is no asset name. Tfunc
  // still maps a ja_JP locale to that catalogue, as the cases below show.
  const auto missing = Asset("i18n/resources/ja_JP.all.json");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Asset i18n/resources/ja_JP.all.json not found");
}

TEST_F(HostCatalogueTest, SupportedLocalesAreKeyedByNormalisedLocale) {
  const std::map<std::string, std::string> locales = supportedLocales();
  std::vector<std::string> keys;
  // A std::map iterates in key order, so the keys need no sorting before the comparison.
  for (const auto& [key, name] : locales) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"de-de", "en-us", "es-es", "fr-fr", "it-it", "ja-ja", "ko-kr", "pt-br",
                                            "zh-hans", "zh-hant"}));
  // The key is normalised, but the value keeps the asset's own spelling, so it can be passed on to
  // load the asset.
  EXPECT_EQ(locales.at("zh-hant"), "i18n/resources/zh_Hant.all.json");
}

TEST_F(HostCatalogueTest, NormalizeLocaleReplacesEveryUnderscore) {
  EXPECT_EQ(normalizeLocale("zh_Hant_TW"), "zh-hant-tw");
  EXPECT_EQ(normalizeLocale("de-DE"), "de-de");
  EXPECT_EQ(normalizeLocale(""), "");
}

TEST_F(HostCatalogueTest, LoadAssetErrors) {
  EXPECT_TRUE(loadAsset("i18n/resources/fr_FR.all.json"));
  // The message wraps the one from Asset, which is why the name appears in it twice.
  const Status missing = loadAsset("i18n/resources/xx_XX.all.json");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message,
            "Could not load asset 'i18n/resources/xx_XX.all.json': Asset i18n/resources/xx_XX.all.json not found");
}

TEST_F(HostCatalogueTest, StartUpSpeaksEnglish) {
  ASSERT_TRUE(InitHostTranslations());
  EXPECT_EQ(T("OK"), "OK");
  EXPECT_EQ(T("FAILED"), "FAILED");
  EXPECT_EQ(T("Please enter a number between 1 to {{.Count}}.", {{"Count", "3"}}),
            "Please enter a number between 1 to 3.");
}

// "Please enter value." has a distinct text in every catalogue language.
constexpr const char* kProbe = "Please enter value.";
constexpr const char* kEnglish = "Please enter value.";
constexpr const char* kGerman = "Geben Sie einen Wert ein.";
constexpr const char* kFrench = "Entrez une valeur.";
constexpr const char* kItalian = "Immettere un valore.";
constexpr const char* kPortuguese = "Insira um valor.";
constexpr const char* kJapanese = "値を入力してください。";
constexpr const char* kSimplified = "请输入值。";
constexpr const char* kTraditional = "請輸入值。";

// One list of locales, in order of preference, and the probe text of the catalogue that must win.
struct TfuncCase {
  std::vector<std::string> locales;
  const char* expected;
};

class TfuncTest : public HostCatalogueTest, public ::testing::WithParamInterface<TfuncCase> {};

TEST_P(TfuncTest, ChoosesTheCatalogue) {
  const TfuncCase& c = GetParam();
  // The explicit span hands over the whole list, where other tests pass a single locale.
  const TranslateFunc translate = Tfunc(std::span<const std::string>(c.locales));
  EXPECT_EQ(translate(kProbe, {}), c.expected);
}

// A region without a catalogue falls back to its language (fr_CA to French), and Chinese regions
// choose the script: TW Traditional, CN and SG Simplified. An encoding suffix is ignored, and one
// string may hold several locales separated by commas and blanks. Empty or unmatched entries are
// skipped, so {"", "ru_RU", "it_IT"} gives Italian; the first match wins, and English is left when
// nothing matches.
INSTANTIATE_TEST_SUITE_P(
    Locales, TfuncTest,
    ::testing::Values(TfuncCase{{"de_DE"}, kGerman}, TfuncCase{{"fr_CA"}, kFrench},
                      TfuncCase{{"pt_PT"}, kPortuguese}, TfuncCase{{"zh_TW"}, kTraditional},
                      TfuncCase{{"zh_CN"}, kSimplified}, TfuncCase{{"zh-SG"}, kSimplified},
                      TfuncCase{{"zh_Hant_TW"}, kTraditional}, TfuncCase{{"ja_JP"}, kJapanese},
                      TfuncCase{{"en_GB"}, kEnglish}, TfuncCase{{"ru_RU"}, kEnglish}, TfuncCase{{""}, kEnglish},
                      TfuncCase{{}, kEnglish}, TfuncCase{{"de_DE.UTF-8"}, kGerman},
                      TfuncCase{{" xx_YY , it-IT"}, kItalian}, TfuncCase{{"", "ru_RU", "it_IT"}, kItalian},
                      TfuncCase{{"en_US", "de_DE"}, kEnglish}, TfuncCase{{"UTF-8"}, kEnglish}));

// Without a region or script either Chinese catalogue is acceptable; what must not happen is the
// fallback to English.
TEST_F(HostCatalogueTest, BareChineseChoosesAChineseCatalogue) {
  const std::string text = Tfunc("zh")(kProbe, {});
  EXPECT_TRUE(text == kSimplified || text == kTraditional) << text;
}

TEST_F(HostCatalogueTest, SpanishHostTexts) {
  SetT(Tfunc("es_ES"));
  EXPECT_EQ(T("OK"), "Correcto");
  EXPECT_EQ(T("FAILED"), "ERROR");
  EXPECT_EQ(T("Remote server error. Status code: {{.StatusCode}}, error code: {{.ErrorCode}}, message: {{.Message}}",
              {{"StatusCode", "500"}, {"ErrorCode", "E1"}, {"Message", "down"}}),
            "Error del servidor remoto. Código de estado: 500, código de error: E1, mensaje: down");
}

}  // namespace
}  // namespace vantle::i18n
