#include "hostlib/i18n/catalogue.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostlib/i18n/catalogue_scanner.hpp"

namespace vantle::i18n {

std::string LanguageOf(std::string_view locale) {
  std::string language(locale);
  for (char& c : language) {
    if (c == '_') c = '-';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return language;
}

std::string LocaleOfAssetName(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (base.ends_with(kCatalogueSuffix)) base.remove_suffix(kCatalogueSuffix.size());
  return std::string(base);
}

Status AddCatalogue(std::string_view json, const std::string& language, MessageStore& store) {
  if (auto entries = ScanCatalogue(json)) {
    for (const auto& [id, text] : *entries) store.Add(language, id, text);
    return {};
  }

  // Not the usual shape: the parser decides, and says what is wrong.
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(json);
  } catch (const nlohmann::json::parse_error& error) {
    return Fail(error.what(), ErrorKind::Decode);
  }
  if (!document.is_array()) return Fail("a catalogue must be a JSON array", ErrorKind::Decode);

  // Check everything first so that a damaged catalogue adds nothing.
  CatalogueEntries entries;
  entries.reserve(document.size());
  for (std::size_t i = 0; i < document.size(); ++i) {
    const nlohmann::json& entry = document[i];
    const auto id = entry.is_object() ? entry.find("id") : entry.end();
    const auto text = entry.is_object() ? entry.find("translation") : entry.end();
    const bool wellFormed = entry.is_object() && id != entry.end() && text != entry.end() &&
                            id->is_string() && text->is_string();
    if (!wellFormed) {
      return Fail("catalogue entry " + std::to_string(i) + " needs the texts \"id\" and \"translation\"",
                  ErrorKind::Decode);
    }
    entries.emplace_back(id->get<std::string>(), text->get<std::string>());
  }
  for (const auto& [id, text] : entries) store.Add(language, id, text);
  return {};
}

}  // namespace vantle::i18n
