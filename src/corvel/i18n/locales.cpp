/*
 * Turns a locale tag or a bare language into one of the entries of SUPPORTED_LOCALES. Matching
 * ignores the case of the input, but what is returned is the table's own spelling, and an empty
 * string means no match.
 */
#include "corvel/i18n/locales.hpp"

#include "hostlib/common/ascii_case.hpp"
namespace corvel::i18n {

using vantle::ToLowerASCII;

std::string NormalizeLocale(std::string_view text) {
  std::string out(text);
  if (const std::size_t dash = out.find('-'); dash != std::string::npos) out[dash] = '_';
  return ToLowerASCII(out);
}

std::string supportedLocale(std::string_view text) {
  const std::string normalized = NormalizeLocale(text);
  for (std::string_view locale : SUPPORTED_LOCALES) {
    if (ToLowerASCII(locale) == normalized) return std::string(locale);
  }
  // Mainland and Singapore Chinese use simplified characters, Hong Kong and
  // Taiwan Chinese traditional ones.
  if (normalized == "zh_cn" || normalized == "zh_sg") return "zh_Hans";
  if (normalized == "zh_hk" || normalized == "zh_tw") return "zh_Hant";
  return {};
}

std::string defaultLocaleForLang(std::string_view language) {
  if (language.size() != 2) return {};
  const std::string lowered = ToLowerASCII(language);
  for (std::string_view locale : SUPPORTED_LOCALES) {
    // The language part of the table entries is already lower case, so only the argument needs
    // lowering. Table order decides between entries of one language: "zh" gives zh_Hans because it
    // stands before zh_Hant.
    if (locale.substr(0, 2) == lowered) return std::string(locale);
  }
  return {};
}

}  // namespace corvel::i18n
