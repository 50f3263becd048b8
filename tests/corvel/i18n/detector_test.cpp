/*
 * Runs the system locale detector over combinations of LC_ALL, LC_MESSAGES and LANG, and compares
 * the language and the hyphenated tag it reports with those expected for each case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "corvel/i18n/detector.hpp"
#include "support/temp_dir.hpp"

namespace corvel::i18n {
namespace {

using corvel::testing::ScopedEnv;
using Env = std::optional<std::string>;

// An empty string is a variable that is set but empty, unlike nullopt. Empty expected values mean
// that nothing is detected.
struct DetectCase {
  Env lcAll;
  Env lcMessages;
  Env lang;
  const char* language;
  const char* locale;
};

class SystemLocaleDetectorTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(SystemLocaleDetectorTest, ReadsTheFirstNonEmptyVariable) {
  const DetectCase& c = GetParam();
  // Named objects keep the three settings in place until both detector calls are done.
  const ScopedEnv lcAll("LC_ALL", c.lcAll);
  const ScopedEnv lcMessages("LC_MESSAGES", c.lcMessages);
  const ScopedEnv lang("LANG", c.lang);
  SystemLocaleDetector detector;
  if (!c.lcAll && !c.lcMessages && !c.lang && std::filesystem::path::preferred_separator == '\\') {
    // Without the variables Windows answers with the user's own locale, which
    // the test does not set: language and tag agree.
    EXPECT_TRUE(detector.DetectLocale().starts_with(detector.DetectLanguage())) << detector.DetectLocale();
    return;
  }
  EXPECT_EQ(detector.DetectLanguage(), c.language);
  EXPECT_EQ(detector.DetectLocale(), c.locale);
}

// An empty variable is passed over, but "C" in LC_ALL ends the search, so it_IT behind it is not
// used. Encodings and modifiers are dropped: sr_RS@latin gives sr-RS. A bare "ja" gives a language
// without a tag, and "1x_YY" gives neither.
INSTANTIATE_TEST_SUITE_P(
    Environment, SystemLocaleDetectorTest,
    ::testing::Values(DetectCase{std::nullopt, std::nullopt, "de_DE.UTF-8", "de", "de-DE"},
                      DetectCase{"fr_CA", "it_IT", "de_DE", "fr", "fr-CA"},
                      DetectCase{"", "it_IT.UTF-8", "de_DE", "it", "it-IT"},
                      DetectCase{"", "", "sr_RS@latin", "sr", "sr-RS"},
                      DetectCase{"C", "it_IT", "de_DE", "", ""},
                      DetectCase{"POSIX", std::nullopt, std::nullopt, "", ""},
                      DetectCase{"C.UTF-8", std::nullopt, std::nullopt, "", ""},
                      DetectCase{std::nullopt, std::nullopt, "ja", "ja", ""},
                      DetectCase{std::nullopt, std::nullopt, "zh_TW.Big5", "zh", "zh-TW"},
                      DetectCase{std::nullopt, std::nullopt, "1x_YY", "", ""},
                      DetectCase{std::nullopt, std::nullopt, std::nullopt, "", ""}));

}  // namespace
}  // namespace corvel::i18n
