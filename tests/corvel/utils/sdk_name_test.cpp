/*
 * Checks how an SDK name is derived from the location of an API document and whether a name can
 * serve as a file name. One table of locations feeds a parameterised test that runs both
 * derivations on each row, so their differences stand side by side. The validation tests compare
 * whole messages, which depend on the shared text language and colour settings, so they set both
 * first and go back to English and no colour.
 */
#include "corvel/utils/sdk_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "corvel/english_texts.hpp"
#include "corvel/i18n/init.hpp"
#include "corvel/i18n/translate.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::utils {
namespace {

using corvel::testing::UseEnglishTexts;

struct NameCase {
  std::string location;
  std::string name;         // convertLocationToName
  std::string commandName;  // SDKNameForLocation
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// NameCase. The location alone is enough to identify a failing row.
void PrintTo(const NameCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.location); }

class LocationName : public ::testing::TestWithParam<NameCase> {};

TEST_P(LocationName, FollowsTheNameRule) {
  const NameCase& c = GetParam();
  EXPECT_EQ(convertLocationToName(c.location), c.name);
  EXPECT_EQ(SDKNameForLocation(c.location), c.commandName);
}

INSTANTIATE_TEST_SUITE_P(
    Locations, LocationName,
    ::testing::Values(
        NameCase{"./specs/petstore.yaml", "petstore", "petstore"},
        NameCase{"C:\\specs\\petstore.json", "petstore", "petstore"},
        NameCase{"petstore.yml", "petstore", "petstore"},
        // ".yaml" is tried before ".json", and its last occurrence counts.
        NameCase{"a.yaml.json", "a", "a"},
        NameCase{"a.yaml.b.yaml", "a.yaml.b", "a.yaml.b"},
        NameCase{"v1.json.yml", "v1", "v1"},
        // No lower-case extension matches, so the dot is removed.
        NameCase{"SPEC.YAML", "SPECYAML", "SPECYAML"},
        NameCase{"http://localhost:8080/api-docs", "localOpenAPISpec", "localOpenAPISpec"},
        NameCase{"http://127.0.0.1/spec.json", "spec", "spec"},
        NameCase{"api-docs?v=2&x=1", "api-docsv=2x=1", "api-docsv=2x=1"},
        NameCase{"https://example.com/v2/api-docs", "httpsexamplecomv2api-docs", "httpsexamplecomv2api-docs"},
        NameCase{"myapp", "myapp", "myapp"},
        // A slash decides over a later backslash.
        NameCase{"C:/dir\\spec.yaml", "dir\\spec", "dir\\spec"},
        NameCase{"/.yaml", "", ""},
        NameCase{"", "", ""},
        // The extension only in a directory part: the rule itself gives no
        // name; the command names the SDK after the last segment.
        NameCase{"https://example.com/v1.json/spec", "", "spec"},
        NameCase{"https://example.com/specs.yaml/pet.store?v=1", "", "petstorev=1"},
        NameCase{"https://example.com/v1.json/", "", ""},
        NameCase{"C:\\apis.yml\\v2", "", "v2"}));

TEST(ValidateSDKName, AcceptsNamesThatAreOneFileName) {
  // A backslash is an ordinary character in a POSIX file name, and "..." is not one of the special
  // entries "." and "..".
  for (const std::string_view name :
       {"petstore", "dir\\spec", "api-docsv=2x=1", "...", ".hidden", "localOpenAPISpec"}) {
    EXPECT_TRUE(ValidateSDKName(name).has_value()) << name;
  }
}

TEST(ValidateSDKName, RefusesNamesThatAreNoFileNameAndAsksForOne) {
  UseEnglishTexts();
  vantle::terminal::SetColorsForTesting(false);
  // The explicit length keeps the NUL byte; built from the bare literal, the string would end
  // after "a". The message shows that byte as a backslash and a zero.
  const std::string withNul("a\0b", 3);
  for (const std::string& name : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                 std::string("../x"), std::string("/"), withNul}) {
    const vantle::Status status = ValidateSDKName(name);
    ASSERT_FALSE(status.has_value()) << name;
    EXPECT_NE(status.error().message.find("GENERATED_SDK_NAME"), std::string::npos);
  }
  EXPECT_EQ(ValidateSDKName("..").error().message,
            "The SDK name '..' cannot be used as a file name. Give a name with GENERATED_SDK_NAME.");
  EXPECT_EQ(ValidateSDKName(withNul).error().message,
            "The SDK name 'a\\0b' cannot be used as a file name. Give a name with GENERATED_SDK_NAME.");
}

TEST(ValidateSDKName, SpeaksTheUsersLanguage) {
  vantle::terminal::SetColorsForTesting(false);
  auto german = i18n::LoadLocale("de_DE");
  ASSERT_TRUE(german.has_value());
  // SetT changes the texts for later tests in the process too, so English is restored at the end.
  // If loading failed, the assertion above has already returned and nothing needs undoing.
  i18n::SetT(*german);
  EXPECT_EQ(ValidateSDKName("..").error().message,
            "Der SDK-Name '..' kann nicht als Dateiname verwendet werden. Geben Sie mit GENERATED_SDK_NAME einen Namen an.");
  UseEnglishTexts();
}

TEST(ValidateSDKName, ColoursTheNameLikeOtherInsertedValues) {
  UseEnglishTexts();
  vantle::terminal::SetColorsForTesting(true);
  // The escape sequences enclose the name alone; the quotes around it stay uncoloured.
  EXPECT_EQ(ValidateSDKName("a/b").error().message,
            "The SDK name '\x1b[1;34ma/b\x1b[0m' cannot be used as a file name. Give a name with GENERATED_SDK_NAME.");
  vantle::terminal::SetColorsForTesting(false);
}

}  // namespace
}  // namespace corvel::utils
