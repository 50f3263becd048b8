// The host library's own catalogue: its embedded files, the choice of one by
// locale (Tfunc), and the start-up step that makes the host's T speak English.
#pragma once

#include <array>
#include <concepts>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hostlib/common/error.hpp"
#include "hostlib/i18n/translate.hpp"

namespace vantle::i18n {

// The directory of the host catalogues inside the asset table.
inline constexpr std::string_view kHostResourcePath = "i18n/resources";

// The decompressed host asset `name`; errors as LookupAsset (asset_table.hpp).
Result<std::string> Asset(std::string_view name);
// Every host asset name, in no particular order.
std::vector<std::string> AssetNames();

// "_" becomes "-", then lower case: "zh_Hant" -> "zh-hant".
std::string normalizeLocale(std::string_view text);

// Normalised locale of each host catalogue -> its asset name ("de-de" ->
// "i18n/resources/de_DE.all.json").
std::map<std::string, std::string> supportedLocales();

// Adds the host asset `name` to the shared store under its file's language.
// Errors: "Could not load asset '<name>': ..." and "Could not load translations
// '<name>': ...".
Status loadAsset(std::string_view name);

// The translation function for the first usable locale among `locales`, its
// catalogue loaded into the shared store; English when none is usable. A
// catalogue that cannot be loaded is a defect of the build: it ends the run
// through the orderly failure with loadAsset's error text.
TranslateFunc Tfunc(std::span<const std::string> locales);

template <class... Locales>
  requires(std::convertible_to<const Locales&, std::string_view> && ...)
TranslateFunc Tfunc(const Locales&... locales) {
  const std::array<std::string, sizeof...(Locales)> list{std::string(std::string_view(locales))...};
  return Tfunc(std::span<const std::string>(list));
}

// Start-up: loads the English host catalogue and sets T to English.
Status InitHostTranslations();

}  // namespace vantle::i18n
