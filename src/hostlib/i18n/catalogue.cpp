/*
 * Turns catalogue texts into entries of a message store and derives language keys from locale and
 * file names. AddCatalogue tries the quick scanner first and falls back to the full JSON parser
 * when that declines, which either reads the text after all or supplies the error. Both routes
 * yield the same list of pairs, and the store is touched only once that list is complete.
 */
#include "hostlib/i18n/catalogue.hpp"

#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostlib/i18n/catalogue_scanner.hpp"

namespace vantle::i18n {

std::string LanguageOf(std::string_view locale) {
  std::string language(locale);
  for (char& c : language) {
    if (c == '_') c = '-';
    // Plain ASCII arithmetic, so the result does not depend on the process locale; other bytes
    // pass through unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return language;
}

std::string LocaleOfAssetName(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  // A name without the suffix keeps its whole base name: "x/de_DE.json" gives "de_DE.json".
  if (base.ends_with(kCatalogueSuffix)) base.remove_suffix(kCatalogueSuffix.size());
  return std::string(base);
}

namespace {

// The full JSON parser's reading of a catalogue, for texts the quick reader
// leaves to it; it says what is wrong with a damaged one.
Result<CatalogueEntries> ParseCatalogue(std::string_view json) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(json);
  } catch (const nlohmann::json::parse_error& error) {
    // The parser reports bad syntax by throwing; here that becomes an ordinary error value.
    return Fail(error.what(), ErrorKind::Decode);
  }
  if (!document.is_array()) return Fail("a catalogue must be a JSON array", ErrorKind::Decode);

  CatalogueEntries entries;
  entries.reserve(document.size());
  for (std::size_t i = 0; i < document.size(); ++i) {
    const nlohmann::json& entry = document[i];
    const auto id = entry.is_object() ? entry.find("id") : entry.end();
    const auto text = entry.is_object() ? entry.find("translation") : entry.end();
    // The tests run left to right, so the iterators are dereferenced only after both keys were
    // found in an object.
    const bool wellFormed = entry.is_object() && id != entry.end() && text != entry.end() &&
                            id->is_string() && text->is_string();
    if (!wellFormed) {
      return Fail("catalogue entry " + std::to_string(i) + " needs the texts \"id\" and \"translation\"",
                  ErrorKind::Decode);
    }
    entries.emplace_back(id->get<std::string>(), text->get<std::string>());
  }
  return entries;
}

}  // namespace

Status AddCatalogue(std::string_view json, const std::string& language, MessageStore& store) {
  // Every entry is read before any is added, so a damaged catalogue adds nothing.
  std::optional<CatalogueEntries> entries = ScanCatalogue(json);
  if (!entries) {
    auto parsed = ParseCatalogue(json);
    if (!parsed) return std::unexpected(parsed.error());
    entries = std::move(*parsed);
  }
  for (const auto& [id, text] : *entries) store.Add(language, id, text);
  return {};
}

}  // namespace vantle::i18n
