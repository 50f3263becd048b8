#include "corvel/i18n/init.hpp"

#include <algorithm>

#include "corvel/i18n/assets.hpp"
#include "corvel/i18n/locales.hpp"
#include "corvel/i18n/translate.hpp"
#include "hostlib/i18n/catalogue.hpp"

namespace corvel::i18n {

namespace {

constexpr std::string_view kFallbackLocale = "en_US";

std::string AssetNameOf(std::string_view locale) {
  return std::string(resourcePath) + "/" + std::string(locale) + std::string(vantle::i18n::kCatalogueSuffix);
}

bool HasCatalogue(std::string_view locale) {
  const std::vector<std::string> names = AssetNames();
  return std::find(names.begin(), names.end(), AssetNameOf(locale)) != names.end();
}

// A supported locale for a tag, or else for its language: "de-DE" or "de_de" -> de_DE.
std::string SupportedForTag(std::string_view tag, std::string_view language) {
  if (std::string locale = supportedLocale(tag); !locale.empty()) return locale;
  return defaultLocaleForLang(language);
}

}  // namespace

std::string ChooseLocale(vantle::configuration::Reader* config, Detector& detector) {
  const std::string configured = config != nullptr ? config->Locale() : std::string();
  if (!configured.empty()) {
    if (HasCatalogue(configured)) return configured;
    // A locale spelt otherwise than a catalogue ("de-DE", "de_de") still says
    // what the user wants; only when it names nothing does detection decide.
    const std::string language = configured.substr(0, configured.find_first_of("-_"));
    if (std::string locale = SupportedForTag(configured, language); !locale.empty()) return locale;
  }
  if (std::string locale = supportedLocale(detector.DetectLocale()); !locale.empty()) return locale;
  if (std::string locale = defaultLocaleForLang(detector.DetectLanguage()); !locale.empty()) return locale;
  return std::string(kFallbackLocale);
}

vantle::Result<vantle::i18n::TranslateFunc> LoadLocale(const std::string& locale) {
  auto content = Asset(AssetNameOf(locale));
  if (!content) return std::unexpected(content.error());
  const std::string language = vantle::i18n::LanguageOf(locale);
  if (auto added = vantle::i18n::AddCatalogue(*content, language, vantle::i18n::SharedStore()); !added) {
    return std::unexpected(added.error());
  }
  return vantle::i18n::TranslatorFor(language);
}

vantle::i18n::TranslateFunc Init(vantle::configuration::Reader* config, Detector& detector) {
  if (auto translate = LoadLocale(ChooseLocale(config, detector))) return std::move(*translate);
  // Every catalogue ChooseLocale can name is embedded; should one be damaged,
  // English lookups still give the identifiers rather than stopping the program.
  if (auto english = LoadLocale(std::string(kFallbackLocale))) return std::move(*english);
  return vantle::i18n::TranslatorFor(std::string(vantle::i18n::kEnglishLanguage));
}

void InitPluginTranslations(vantle::configuration::Reader* config) {
  SystemLocaleDetector detector;
  SetT(Init(config, detector));
}

}  // namespace corvel::i18n
