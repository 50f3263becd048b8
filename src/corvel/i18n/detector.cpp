/*
 * Splits the user's locale name into a language and a tag. Both methods read and parse the name
 * afresh on each call, so nothing is cached between them.
 */
#include "corvel/i18n/detector.hpp"

#include <string_view>

#include "hostlib/common/ascii_case.hpp"
#include "hostlib/platform/environment.hpp"

namespace corvel::i18n {

namespace {

struct SystemLocale {
  std::string language;
  std::string tag;
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAlphanumeric(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }

// "language[_territory][.codeset][@modifier]" -> language and tag.
SystemLocale ParseLocale(std::string_view value) {
  // With neither mark present this is `npos`, and `substr` takes the whole value.
  const std::size_t end = value.find_first_of(".@");
  const std::string_view name = value.substr(0, end);
  if (name == "C" || name == "POSIX") return {};

  const std::size_t separator = name.find_first_of("_-");
  const std::string_view language = name.substr(0, separator);
  // Language codes have two or three letters; any other length yields no language and no tag.
  if (language.size() < 2 || language.size() > 3) return {};
  SystemLocale locale;
  for (char c : language) {
    if (!IsLetter(c)) return {};
    locale.language += vantle::ToLowerASCII(c);
  }
  if (separator == std::string_view::npos) return locale;

  std::string region(name.substr(separator + 1));
  for (char& c : region) {
    // Later underscores become hyphens too: "zh_Hant_TW" gives "zh-Hant-TW". A bad character drops
    // the tag but keeps the language.
    if (c == '_') c = '-';
    else if (!IsAlphanumeric(c) && c != '-') return {locale.language, {}};
  }
  // "en_" has an empty region and so gets no tag.
  if (!region.empty()) locale.tag = locale.language + "-" + region;
  return locale;
}

}  // namespace

std::string SystemLocaleDetector::DetectLanguage() { return ParseLocale(vantle::platform::UserLocaleName()).language; }

std::string SystemLocaleDetector::DetectLocale() { return ParseLocale(vantle::platform::UserLocaleName()).tag; }

}  // namespace corvel::i18n
