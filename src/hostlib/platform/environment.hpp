// The environment as each system keeps it, read in UTF-8: variables, the
// user's home directory and the user's locale.
#pragma once

#include <optional>
#include <string>

namespace vantle::platform {

// The variable's value, or "" when it is not set.
std::string EnvironmentValue(const char* name);

// Sets the variable to `value`, or removes it when there is none.
void SetEnvironmentValue(const char* name, const std::optional<std::string>& value);

// The user's home directory: HOMEDRIVE followed by HOMEPATH, or else
// USERPROFILE, on Windows; HOME first elsewhere, then the same. "" when none is set.
std::string UserHomeDir();

// The user's locale in the form "language[_territory][.codeset][@modifier]"
// (or with "-"): the first of LC_ALL, LC_MESSAGES and LANG that is set, and on
// Windows, without them, the user's locale setting ("de-DE").
std::string UserLocaleName();

}  // namespace vantle::platform
