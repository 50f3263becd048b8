// The plugin's program-wide translation function, set once at start-up.
#pragma once

#include <string>
#include <string_view>

#include "hostlib/i18n/translate.hpp"

namespace corvel::i18n {

// The text of `id` in the plugin's locale with its {{.NAME}} values filled in;
// `id` itself when no catalogue text exists. English until SetT is called.
std::string T(std::string_view id, const vantle::i18n::Values& values = {});

// Installs the function that T calls (the result of Init).
void SetT(vantle::i18n::TranslateFunc translate);

// The function T calls, for handing on to a loaded module.
const vantle::i18n::TranslateFunc& GetT();

}  // namespace corvel::i18n
