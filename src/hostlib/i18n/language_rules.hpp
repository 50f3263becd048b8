// The languages the translation facility knows rules for: a locale tag of any
// other language is passed over when a catalogue is chosen.
#pragma once

#include <string_view>

namespace vantle::i18n {

// True when the language part of `tag` (before the first "-" or "_", any case)
// is a known language code: "de_DE" and "pt-br" yes, "UTF-8" and "xx" no.
bool HasLanguageRules(std::string_view tag);

}  // namespace vantle::i18n
