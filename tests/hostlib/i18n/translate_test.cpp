/*
 * Checks how texts get into a MessageStore and how translators read them back. TranslatorFor and T
 * read the process-wide SharedStore, while the store and catalogue tests fill a local
 * MessageStore. Entries added to the shared store stay there for later tests, so TearDown can undo
 * SetT but not an Add. A lookup that yields no text falls back to the identifier.
 */
#include <gtest/gtest.h>

#include <string>

#include "hostlib/i18n/catalogue.hpp"
#include "hostlib/i18n/translate.hpp"

namespace vantle::i18n {
namespace {

// Each test works in a language of its own so the shared store never mixes them.
class TranslateTest : public ::testing::Test {
 protected:
  void TearDown() override { SetT(nullptr); }
};

TEST_F(TranslateTest, TranslatorLooksTheTextUpAtCallTime) {
  // The translator is made before its language has any text. It must consult the store at each
  // call, because the same object has to see the entry added further down.
  const TranslateFunc translate = TranslatorFor("test-late");
  EXPECT_EQ(translate("Greeting_NAME", {{"NAME", "Ada"}}), "Greeting_NAME");

  SharedStore().Add("test-late", "Greeting_NAME", "Hello {{.NAME}}");
  EXPECT_EQ(translate("Greeting_NAME", {{"NAME", "Ada"}}), "Hello Ada");
}

TEST_F(TranslateTest, EmptyExpansionGivesTheIdentifier) {
  SharedStore().Add("test-empty", "Blank", "");
  // The fallback looks at the expanded result, not the stored text: with V empty, "{{.V}}" expands
  // to nothing and the identifier comes back, while V = "x" gives "x".
  SharedStore().Add("test-empty", "OnlyValue_V", "{{.V}}");
  const TranslateFunc translate = TranslatorFor("test-empty");
  EXPECT_EQ(translate("Blank", {}), "Blank");
  EXPECT_EQ(translate("OnlyValue_V", {{"V", ""}}), "OnlyValue_V");
  EXPECT_EQ(translate("OnlyValue_V", {{"V", "x"}}), "x");
}

TEST_F(TranslateTest, LanguagesAreKeptApart) {
  SharedStore().Add("test-one", "Word", "one");
  SharedStore().Add("test-two", "Word", "two");
  EXPECT_EQ(TranslatorFor("test-one")("Word", {}), "one");
  EXPECT_EQ(TranslatorFor("test-two")("Word", {}), "two");
  // No text was added for this language, so the identifier is returned and not a text of another
  // language.
  EXPECT_EQ(TranslatorFor("test-three")("Word", {}), "Word");
}

TEST_F(TranslateTest, TextAddedLastWins) {
  MessageStore store;
  store.Add("xx", "FAILED", "plugin");
  store.Add("xx", "FAILED", "host");
  // Find returns a null pointer for an unknown language or identifier, so this has to stop the
  // test before the pointer is dereferenced.
  ASSERT_NE(store.Find("xx", "FAILED"), nullptr);
  EXPECT_EQ(*store.Find("xx", "FAILED"), "host");
  EXPECT_EQ(store.Find("xx", "OTHER"), nullptr);
  EXPECT_EQ(store.Find("yy", "FAILED"), nullptr);
}

TEST_F(TranslateTest, SetTReplacesTAndAnEmptyFunctionRestoresEnglish) {
  SetT([](std::string_view id, const Values&) { return "custom:" + std::string(id); });
  EXPECT_EQ(T("OK"), "custom:OK");

  // An empty function does not silence T; it goes back to the English texts of the shared store.
  SetT(nullptr);
  SharedStore().Add(std::string(kEnglishLanguage), "test-english-id", "English text");
  EXPECT_EQ(T("test-english-id"), "English text");
  EXPECT_EQ(T("test-unknown-id"), "test-unknown-id");
}

TEST(CatalogueTest, AddsEveryEntryUnderTheLanguage) {
  MessageStore store;
  ASSERT_TRUE(AddCatalogue(R"([{"id": "A", "translation": "a"}, {"id": "B_X", "translation": "b {{.X}}"}])", "lang",
                           store));
  ASSERT_NE(store.Find("lang", "B_X"), nullptr);
  EXPECT_EQ(*store.Find("lang", "B_X"), "b {{.X}}");
  EXPECT_EQ(*store.Find("lang", "A"), "a");
}

// A catalogue is taken whole or not at all. In the fourth text the entry "A" is valid and comes
// before the one lacking a translation, yet "A" must not be found afterwards. The other texts
// cover empty input, an object in place of the array, an element that is no object, a numeric
// identifier and a missing closing bracket.
TEST(CatalogueTest, MalformedCatalogueAddsNothing) {
  for (const char* text : {"", "{}", "[1]", R"([{"id": "A", "translation": "a"}, {"id": "B"}])",
                           R"([{"id": 3, "translation": "a"}])", R"([{"id": "A", "translation": "a"})"}) {
    SCOPED_TRACE(text);
    MessageStore store;
    const Status added = AddCatalogue(text, "lang", store);
    ASSERT_FALSE(added);
    EXPECT_FALSE(added.error().message.empty());
    EXPECT_EQ(store.Find("lang", "A"), nullptr);
  }
}

// Languages are lower case with hyphens, whereas the locale cut from an asset name keeps its
// spelling. Either kind of slash ends the directory part.
TEST(CatalogueTest, LanguageAndLocaleNames) {
  EXPECT_EQ(LanguageOf("zh_Hans"), "zh-hans");
  EXPECT_EQ(LanguageOf("en_US"), kEnglishLanguage);
  EXPECT_EQ(LocaleOfAssetName("i18n/resources/de_DE.all.json"), "de_DE");
  EXPECT_EQ(LocaleOfAssetName("plugin\\i18n\\resources\\ja_JP.all.json"), "ja_JP");
}

}  // namespace
}  // namespace vantle::i18n
