// Locale detection: the operating system's language and locale tag, asked for
// only when the host configuration names no locale.
#pragma once

#include <string>

namespace corvel::i18n {

class Detector {
 public:
  virtual ~Detector() = default;
  // A language code such as "en"; empty when the system does not tell.
  virtual std::string DetectLanguage() = 0;
  // A language-region tag such as "en-US"; empty when the system does not tell.
  virtual std::string DetectLocale() = 0;
};

// Reads the POSIX locale: the first non-empty of LC_ALL, LC_MESSAGES and LANG.
// "de_DE.UTF-8" gives the language "de" and the tag "de-DE"; "C", "POSIX" and
// values that name no language give empty texts.
class SystemLocaleDetector : public Detector {
 public:
  std::string DetectLanguage() override;
  std::string DetectLocale() override;
};

}  // namespace corvel::i18n
