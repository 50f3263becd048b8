// Catalogue files: a JSON array of {"id", "translation"} objects, added to the
// message store under the language their locale names.
#pragma once

#include <string>
#include <string_view>

#include "hostlib/common/error.hpp"
#include "hostlib/i18n/translate.hpp"

namespace vantle::i18n {

// Every catalogue file name ends so: "<locale>.all.json".
inline constexpr std::string_view kCatalogueSuffix = ".all.json";

// The store's key for English, the language every translation falls back to.
inline constexpr std::string_view kEnglishLanguage = "en-us";

// The store's language key of a catalogue locale: "_" becomes "-", then lower
// case ("zh_Hans" -> "zh-hans"), so both catalogues of one locale meet.
std::string LanguageOf(std::string_view locale);

// The locale that an asset or file name stands for: its base name without
// ".all.json" ("i18n/resources/de_DE.all.json" -> "de_DE").
std::string LocaleOfAssetName(std::string_view name);

// Adds every entry of the catalogue text `json` to `store` under `language`.
// Nothing is added when the text is not a well-formed catalogue.
Status AddCatalogue(std::string_view json, const std::string& language, MessageStore& store);

}  // namespace vantle::i18n
