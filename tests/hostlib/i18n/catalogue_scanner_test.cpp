// The quick catalogue reader must read every text it accepts exactly as the JSON
// parser does, and leave every other text to the parser.
#include "hostlib/i18n/catalogue_scanner.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "hostlib/i18n/catalogue.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace vantle::i18n {
namespace {

// The pairs the parser finds, or nothing where it finds no well-formed catalogue.
std::optional<CatalogueEntries> ParserEntries(std::string_view text) {
  const auto document = nlohmann::json::parse(text, nullptr, false);
  if (!document.is_array()) return std::nullopt;
  CatalogueEntries entries;
  for (const auto& entry : document) {
    if (!entry.is_object() || !entry.contains("id") || !entry.contains("translation") ||
        !entry["id"].is_string() || !entry["translation"].is_string()) {
      return std::nullopt;
    }
    entries.emplace_back(entry["id"].get<std::string>(), entry["translation"].get<std::string>());
  }
  return entries;
}

TEST(CatalogueScannerTest, ReadsWhatTheParserReads) {
  const char* texts[] = {
      "[]",
      " \t\r\n[ \n ] \n",
      R"([{"id": "A", "translation": "a"}, {"translation": "b", "id": "B"}])",
      R"([{"id":"Q","translation":"\"\\\/\b\f\n\r\t"}])",
      R"([{"id": "U", "translation": "\u00e9\u65e5\ud83d\ude00\u0000end"}])",
      "[{\"id\": \"raw\", \"translation\": \"é 日本語 😀 \xF4\x8F\xBF\xBF\"}]",
      R"([{"id": "A", "translation": "first", "translation": "last", "note": "passed over"}])",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const auto scanned = ScanCatalogue(text);
    ASSERT_TRUE(scanned.has_value());
    EXPECT_EQ(scanned, ParserEntries(text));
  }
  EXPECT_EQ(ScanCatalogue(R"([{"id": "U", "translation": "\ud83d\ude00"}])")->front().second, "😀");
}

TEST(CatalogueScannerTest, LeavesEverythingElseToTheParser) {
  const std::string texts[] = {
      "", "{}", "[1]", "[", "[{}]", "[{\"id\": \"A\"}]", "[{\"id\": \"A\", \"translation\": \"a\"},]",
      "[] []", "[]x", std::string("[]\0", 3),
      R"([{"id": 3, "translation": "a"}])",
      R"([{"id": "A", "translation": "a", "count": 1}])",          // the parser accepts this one
      "\xEF\xBB\xBF[{\"id\": \"A\", \"translation\": \"a\"}]",     // and this one (byte order mark)
      R"([{"id": "A", "translation": "\ud83d"}])",                 // lone surrogates
      R"([{"id": "A", "translation": "\ude00"}])",
      R"([{"id": "A", "translation": "\ud83d\u0041"}])",
      R"([{"id": "A", "translation": "\x"}])",
      R"([{"id": "A", "translation": "\u12G4"}])",
      "[{\"id\": \"A\", \"translation\": \"tab\tinside\"}]",       // raw control character
      "[{\"id\": \"A\", \"translation\": \"\xC0\x80\"}]",          // overlong, surrogate, too high, cut short
      "[{\"id\": \"A\", \"translation\": \"\xE0\x80\x80\"}]",
      "[{\"id\": \"A\", \"translation\": \"\xED\xA0\x80\"}]",
      "[{\"id\": \"A\", \"translation\": \"\xF4\x90\x80\x80\"}]",
      "[{\"id\": \"A\", \"translation\": \"\xE6\x97\"}]",
      "[{\"id\": \"A\", \"translation\": \"\xFF\"}]",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ScanCatalogue(text).has_value());
    // Where the parser finds a catalogue, it is still added.
    MessageStore store;
    EXPECT_EQ(AddCatalogue(text, "lang", store).has_value(), ParserEntries(text).has_value());
  }
}

TEST(CatalogueScannerTest, ReadsEveryShippedCatalogueAsTheParserDoes) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corvel::testing::SourcePath("resources/i18n"))) {
    if (!entry.path().string().ends_with(".all.json")) continue;
    SCOPED_TRACE(entry.path().string());
    const std::string text = corvel::testing::ReadFile(entry.path());
    const auto scanned = ScanCatalogue(text);
    ASSERT_TRUE(scanned.has_value());
    EXPECT_EQ(scanned, ParserEntries(text));
    ++files;
  }
  EXPECT_EQ(files, 21);
}

}  // namespace
}  // namespace vantle::i18n
