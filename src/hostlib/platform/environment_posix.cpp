/*
 * Answers from the process's own environment through the C library. The home directory and the
 * locale both go through EnvironmentValue, so a variable set to "" counts as missing there and the
 * search moves on.
 */
#include <cstdlib>

#include "hostlib/platform/environment.hpp"

namespace vantle::platform {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

void SetEnvironmentValue(const char* name, const std::optional<std::string>& value) {
  // An empty string is still a value: the variable stays set to "", and only nullopt removes it.
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

std::string UserHomeDir() {
  if (std::string home = EnvironmentValue("HOME"); !home.empty()) return home;
  // The host's rule where HOME is not the convention.
  if (std::string home = EnvironmentValue("HOMEDRIVE") + EnvironmentValue("HOMEPATH"); !home.empty()) return home;
  return EnvironmentValue("USERPROFILE");
}

std::string UserLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (std::string value = EnvironmentValue(name); !value.empty()) return value;
  }
  return {};
}

}  // namespace vantle::platform
