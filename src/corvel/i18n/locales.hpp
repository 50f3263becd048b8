// The plugin's supported locales and the rules that map a detected locale tag or
// language onto one of them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace corvel::i18n {

// The locales the plugin offers when it detects the system's locale. The ja_JP
// catalogue is reachable only by a configured locale.
inline constexpr std::array<std::string_view, 10> SUPPORTED_LOCALES = {
    "de_DE", "en_US", "es_ES", "fr_FR", "it_IT", "ja_JA", "ko_KR", "pt_BR", "zh_Hans", "zh_Hant"};

// The first "-" becomes "_", then everything is lower-cased: "zh-Hans-CN" -> "zh_hans-cn".
std::string NormalizeLocale(std::string_view text);

// The supported locale that `text` names, ignoring case ("en-us" -> "en_US"),
// with the Chinese regions mapped to their script; empty when none.
std::string supportedLocale(std::string_view text);

// The first supported locale of a two-letter language ("pt" -> "pt_BR"); empty
// for an empty or unknown language.
std::string defaultLocaleForLang(std::string_view language);

}  // namespace corvel::i18n
