/*
 * Converts between the UTF-8 that callers use and the wide text that the Windows calls take. The
 * home directory and the locale go through EnvironmentValue, where unset and empty look alike, so
 * either one moves the search on to the next source.
 */
#include <stdlib.h>
#include <windows.h>

#include "hostlib/platform/environment.hpp"
#include "hostlib/platform/wide_text_windows.hpp"

namespace vantle::platform {

std::string EnvironmentValue(const char* name) {
  const std::wstring wideName = Widen(name);
  std::wstring value(64, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (size == 0) return {};  // unset, or set to ""
    // On success the size leaves out the terminator and is below the buffer's. A value of 100
    // characters first gives 101 against 64, so the buffer grows to 101 and the next pass returns
    // 100.
    if (size < value.size()) {
      value.resize(size);
      return Narrow(value);
    }
    value.resize(size);  // the size needed, its terminator included
  }
}

void SetEnvironmentValue(const char* name, const std::optional<std::string>& value) {
  // The C library keeps a copy of its own, which getenv reads: both change.
  const std::wstring wideName = Widen(name);
  const std::wstring wideValue = value ? Widen(*value) : std::wstring();
  // With no value, nullptr removes the variable here, and the empty string removes it from the C
  // library's copy.
  SetEnvironmentVariableW(wideName.c_str(), value ? wideValue.c_str() : nullptr);
  _wputenv_s(wideName.c_str(), wideValue.c_str());
}

std::string UserHomeDir() {
  if (std::string home = EnvironmentValue("HOMEDRIVE") + EnvironmentValue("HOMEPATH"); !home.empty()) return home;
  return EnvironmentValue("USERPROFILE");
}

std::string UserLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (std::string value = EnvironmentValue(name); !value.empty()) return value;
  }
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0) return {};
  return Narrow(name);
}

}  // namespace vantle::platform
