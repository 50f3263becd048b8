#include "hostlib/i18n/host_catalogue.hpp"

#include <string_view>

#include "hostlib/common/ascii_space.hpp"
#include "hostlib/common/exit_request.hpp"
#include "hostlib/common/format.hpp"
#include "hostlib/i18n/asset_table.hpp"
#include "hostlib/i18n/catalogue.hpp"
#include "hostlib/i18n/host_assets.hpp"
#include "hostlib/i18n/language_rules.hpp"

namespace vantle::i18n {

namespace {

// The one text that means "keep the default" without looking further.
constexpr std::string_view kDefaultLocale = "en_US";

// The blanks that may surround the parts of a locale text ("de_DE, fr_FR").
constexpr std::string_view kBlanks = " \t\r\n";

// The language tags of one locale text: "de_DE.UTF-8" -> {"de-de"}; tags of
// languages without rules ("UTF-8") are dropped.
std::vector<std::string> LanguageTags(std::string_view text) {
  std::vector<std::string> tags;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(",;.", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view tag = TrimAnyOf(text.substr(start, end - start), kBlanks);
    if (HasLanguageRules(tag)) tags.push_back(normalizeLocale(tag));
    start = end + 1;
  }
  return tags;
}

// Regions that name a script: mainland and Singapore Chinese are written in
// simplified characters, Hong Kong and Taiwan Chinese in traditional ones.
std::string WithChineseScript(std::string tag) {
  static constexpr std::pair<std::string_view, std::string_view> kScripts[] = {
      {"zh-cn", "zh-hans"}, {"zh-sg", "zh-hans"}, {"zh-hk", "zh-hant"}, {"zh-tw", "zh-hant"}};
  for (const auto& [region, script] : kScripts) {
    if (tag == region || tag.starts_with(std::string(region) + "-")) {
      return std::string(script) + tag.substr(region.size());
    }
  }
  return tag;
}

// The tag itself, then its prefixes ending at a "-", longest first.
std::vector<std::string> Candidates(const std::string& tag) {
  std::vector<std::string> candidates{tag};
  for (std::size_t dash = tag.rfind('-'); dash != std::string::npos && dash > 0; dash = tag.rfind('-', dash - 1)) {
    candidates.push_back(tag.substr(0, dash));
  }
  return candidates;
}

}  // namespace

Result<std::string> Asset(std::string_view name) { return LookupAsset(HostAssets(), name); }

std::vector<std::string> AssetNames() { return AssetTableNames(HostAssets()); }

std::string normalizeLocale(std::string_view text) { return LanguageOf(text); }

std::map<std::string, std::string> supportedLocales() {
  std::map<std::string, std::string> locales;
  for (std::string& name : AssetNames()) {
    locales.emplace(normalizeLocale(LocaleOfAssetName(name)), std::move(name));
  }
  return locales;
}

Status loadAsset(std::string_view name) {
  auto content = Asset(name);
  if (!content) {
    return Fail(fmt::Sprintf("Could not load asset '%s': %s", name, content.error().message));
  }
  auto added = AddCatalogue(*content, LanguageOf(LocaleOfAssetName(name)), SharedStore());
  if (!added) {
    return Fail(fmt::Sprintf("Could not load translations '%s': %s", name, added.error().message));
  }
  return {};
}

TranslateFunc Tfunc(std::span<const std::string> locales) {
  const std::map<std::string, std::string> supported = supportedLocales();
  for (const std::string& locale : locales) {
    if (locale.empty()) continue;
    if (locale == kDefaultLocale) break;
    for (const std::string& tag : LanguageTags(locale)) {
      for (const std::string& candidate : Candidates(WithChineseScript(tag))) {
        for (const auto& [key, assetName] : supported) {
          if (!key.starts_with(candidate)) continue;
          if (auto loaded = loadAsset(assetName); !loaded) RaiseOrderlyFailure(loaded.error().message);
          return TranslatorFor(key);
        }
      }
    }
  }
  return TranslatorFor(std::string(kEnglishLanguage));
}

Status InitHostTranslations() {
  const std::string english = std::string(kHostResourcePath) + "/en_US" + std::string(kCatalogueSuffix);
  if (auto loaded = loadAsset(english); !loaded) return loaded;
  SetT(Tfunc(std::string(kDefaultLocale)));
  return {};
}

}  // namespace vantle::i18n
