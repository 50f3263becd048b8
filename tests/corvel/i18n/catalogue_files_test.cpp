// Every catalogue file against English and against the canonical file form, and
// the embedded copies against the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "corvel/i18n/assets.hpp"
#include "hostlib/i18n/host_catalogue.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace corvel::i18n {
namespace {

using Catalogue = std::map<std::string, std::string>;

std::filesystem::path Resources() { return corvel::testing::SourcePath("resources/i18n"); }

// The plugin has Japanese under both ja_JA and ja_JP, the host only under ja_JA, hence two lists.
// English is in both, so it is also compared with itself.
const std::vector<std::string> kPluginLocales = {"de_DE", "en_US", "es_ES", "fr_FR",   "it_IT",  "ja_JA",
                                                 "ja_JP", "ko_KR", "pt_BR", "zh_Hans", "zh_Hant"};
const std::vector<std::string> kHostLocales = {"de_DE", "en_US", "es_ES", "fr_FR",   "it_IT",
                                               "ja_JA", "ko_KR", "pt_BR", "zh_Hans", "zh_Hant"};

std::string FileText(const std::string& set, const std::string& locale) {
  return corvel::testing::ReadFile(Resources() / set / (locale + ".all.json"));
}

// Reads one catalogue file, failing the test when its form is not the canonical one.
Catalogue ReadCanonical(const std::string& set, const std::string& locale) {
  SCOPED_TRACE(set + "/" + locale);
  const std::string raw = FileText(set, locale);
  // With exceptions turned off, broken JSON gives a discarded value, which the array check below
  // reports. The ordered type keeps the file's key order, which the checks on "id" and
  // "translation" rely on.
  const auto document = nlohmann::ordered_json::parse(raw, nullptr, false);
  EXPECT_TRUE(document.is_array());
  // A function that returns a value cannot use ASSERT, so it reports with EXPECT and leaves by
  // hand.
  if (!document.is_array()) return {};
  EXPECT_EQ(document.dump(2), raw) << "not two-space indented, or ends with a line break";

  Catalogue catalogue;
  std::string previous;
  for (const auto& entry : document) {
    // The size is tested before the second key is looked at, so stepping past the first entry
    // stays in range.
    const bool wellFormed = entry.is_object() && entry.size() == 2 && entry.begin().key() == "id" &&
                            std::next(entry.begin()).key() == "translation" && entry["id"].is_string() &&
                            entry["translation"].is_string();
    EXPECT_TRUE(wellFormed) << entry.dump();
    if (!wellFormed) continue;
    const std::string id = entry["id"].get<std::string>();
    // The comparison is strict, so a repeated identifier fails like one out of order.
    EXPECT_TRUE(catalogue.empty() || previous < id) << "not sorted at " << id;
    previous = id;
    catalogue[id] = entry["translation"].get<std::string>();
  }
  return catalogue;
}

// Sorted, because a translation may put its placeholders in another order; repeats are kept, so
// their number counts too. "{{.B}} of {{.A}}" gives {{.A}}, {{.B}}.
std::vector<std::string> Placeholders(const std::string& text) {
  std::vector<std::string> found;
  for (std::size_t open = text.find("{{."); open != std::string::npos; open = text.find("{{.", open + 3)) {
    const std::size_t close = text.find("}}", open);
    // An opening without a closing pair ends the search and is not collected.
    if (close == std::string::npos) break;
    found.push_back(text.substr(open, close + 2 - open));
  }
  std::sort(found.begin(), found.end());
  return found;
}

// "\n\tName:\t" gives "\n\t" and "\t". Spaces do not count as edges.
std::pair<std::string, std::string> TabsAndLineFeedsAtTheEdges(const std::string& text) {
  const std::size_t first = text.find_first_not_of("\t\n");
  // A text that is empty or holds nothing but tabs and line feeds has no middle, so the whole of
  // it stands for both edges.
  if (first == std::string::npos) return {text, text};
  const std::size_t last = text.find_last_not_of("\t\n");
  return {text.substr(0, first), text.substr(last + 1)};
}

// Equal sizes together with every English identifier being found mean that both catalogues have
// the same identifiers. The count is fixed by the caller, so adding or removing a message means
// changing the number in the test.
void ExpectLikeEnglish(const std::string& set, const std::vector<std::string>& locales, std::size_t count) {
  const Catalogue english = ReadCanonical(set, "en_US");
  ASSERT_EQ(english.size(), count);
  for (const std::string& locale : locales) {
    SCOPED_TRACE(set + "/" + locale);
    const Catalogue catalogue = ReadCanonical(set, locale);
    ASSERT_EQ(catalogue.size(), english.size());
    for (const auto& [id, source] : english) {
      SCOPED_TRACE(id);
      const auto text = catalogue.find(id);
      ASSERT_NE(text, catalogue.end());
      EXPECT_EQ(Placeholders(text->second), Placeholders(source));
      EXPECT_EQ(TabsAndLineFeedsAtTheEdges(text->second), TabsAndLineFeedsAtTheEdges(source));
    }
  }
}

TEST(CatalogueFilesTest, PluginCataloguesMatchEnglish) { ExpectLikeEnglish("plugin", kPluginLocales, 86); }

TEST(CatalogueFilesTest, HostCataloguesMatchEnglish) { ExpectLikeEnglish("host", kHostLocales, 17); }

TEST(CatalogueFilesTest, EnglishTextsThatEqualTheirIdentifier) {
  const Catalogue plugin = ReadCanonical("plugin", "en_US");
  // A missing identifier makes at() throw, which fails the test.
  for (const char* id : {"ASP.NET", "FAILED", "GO", "Java", "NAME:", "Name", "Node", "OPTIONS:", "Open API URL", "PHP",
                         "Python", "Ruby", "Runtime Type", "STARTED", "STOPPED", "State", "Swift", "Tomcat", "UNKNOWN",
                         "USAGE:", "Unknown", "Valid", "{{.OPENAPIENDPOINT}}"}) {
    EXPECT_EQ(plugin.at(id), id);
  }
  // Here the text differs from its identifier: it consists of the placeholder alone.
  EXPECT_EQ(plugin.at("MESSAGE"), "{{.MESSAGE}}");
  for (const auto& [id, text] : ReadCanonical("host", "en_US")) EXPECT_EQ(text, id);
}

TEST(CatalogueFilesTest, JapaneseFilesAreIdentical) { EXPECT_EQ(FileText("plugin", "ja_JA"), FileText("plugin", "ja_JP")); }

// Compares bytes, so an embedded copy that was not renewed after an edit to its file fails. Plugin
// and host assets come from separate lookups with their own path prefixes.
TEST(CatalogueFilesTest, EmbeddedAssetsHoldTheFiles) {
  for (const std::string& locale : kPluginLocales) {
    const auto asset = Asset(std::string(resourcePath) + "/" + locale + ".all.json");
    ASSERT_TRUE(asset) << asset.error().message;
    EXPECT_EQ(*asset, FileText("plugin", locale)) << locale;
  }
  for (const std::string& locale : kHostLocales) {
    const auto asset = vantle::i18n::Asset("i18n/resources/" + locale + ".all.json");
    ASSERT_TRUE(asset) << asset.error().message;
    EXPECT_EQ(*asset, FileText("host", locale)) << locale;
  }
}

}  // namespace
}  // namespace corvel::i18n
