#include "hostlib/i18n/language_rules.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace vantle::i18n {

namespace {

// ISO 639 codes of the languages with plural rules in the common locale data:
// the catalogue languages and the widely used others. Sorted for binary search.
constexpr std::array<std::string_view, 96> kKnownLanguages = {
    "af",  "am",  "ar",  "as",  "az", "be",  "bg", "bn", "bs", "ca", "cs", "cy", "da", "de",
    "dz",  "el",  "en",  "eo",  "es", "et",  "eu", "fa", "ff", "fi", "fil", "fo", "fr", "fy",
    "ga",  "gd",  "gl",  "gu",  "ha", "haw", "he", "hi", "hr", "hu", "hy", "id", "ig", "is",
    "it",  "ja",  "jv",  "ka",  "kk", "km",  "kn", "ko", "ku", "ky", "lb", "lo", "lt", "lv",
    "mg",  "mi",  "mk",  "ml",  "mn", "mr",  "ms", "mt", "my", "nb", "ne", "nl", "nn", "no",
    "or",  "pa",  "pl",  "ps",  "pt", "ro",  "ru", "sd", "si", "sk", "sl", "so", "sq", "sr",
    "sv",  "sw",  "ta",  "te",  "th", "tr",  "uk", "ur", "uz", "vi", "zh", "zu",
};

}  // namespace

bool HasLanguageRules(std::string_view tag) {
  const std::size_t end = tag.find_first_of("-_");
  std::string language(tag.substr(0, end));
  for (char& c : language) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return std::binary_search(kKnownLanguages.begin(), kKnownLanguages.end(), std::string_view(language));
}

}  // namespace vantle::i18n
