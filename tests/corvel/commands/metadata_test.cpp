/*
 * Checks the bytes of the plugin's self-description in English, then checks that another locale
 * changes nothing in it but the descriptions. Both tests build a CorvelPlugin, take its
 * GetMetadata and pass it through vantle::plugin::EncodeMetadata. They share one expected text,
 * which the first uses as exact bytes and the second as parsed JSON. The second test needs its
 * steps in order: switch the locale, set up the command table, then build and ask the plugin.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "corvel/commands/command_table.hpp"
#include "corvel/commands/corvel_plugin.hpp"
#include "corvel/commands/english_fixture.hpp"
#include "corvel/commands/version.hpp"

namespace corvel::commands {
namespace {

// Only the version numbers come from kVersion, so a new version needs no edit here; any other
// change to a command, flag or usage line does. Inside the raw strings \n and \t are two
// characters each, a backslash and a letter, because the encoder writes line breaks and tabs as
// JSON escapes.
const std::string kEnglishMetadata =
    R"({"Name":"corvel","Version":{"Major":)" + std::to_string(kVersion.Major) + R"(,"Minor":)" +
    std::to_string(kVersion.Minor) + R"(,"Build":)" + std::to_string(kVersion.Build) +
    R"(},"MinCliVersion":{"Major":0,"Minor":4,"Build":2},)"
    R"("Namespaces":[{"Name":"sdk","Description":"An Ambrel Cloud command line plugin to generate an SDK from an )"
    R"(OpenAPI\n\t\t\t\t specification document or to validate an OpenAPI spec"}],"Commands":[)"
    R"({"Namespace":"sdk","Name":"generate","Alias":"","Description":"Generates a mobile SDK from a given OpenAPI )"
    R"(specification or Cloud\n\t Foundry application in the current space","Usage":"vantle sdk generate )"
    R"(OPENAPI_DOC_LOCATION|APP_NAME GENERATED_SDK_NAME --LOCATION --PLATFORM --unzip --output","Flags":[)"
    R"({"Name":"android","Description":"When present, generates an SDK for the Android platform","HasValue":false},)"
    R"({"Name":"ios","Description":"When present, generates an SDK for the iOS / Swift platform","HasValue":false},)"
    R"({"Name":"swift","Description":"When present, generates an SDK for the Swift Server platform",)"
    R"("HasValue":false},)"
    R"({"Name":"js","Description":"When present, generates a Javascript SDK","HasValue":false},)"
    R"({"Name":"go","Description":" ","HasValue":false},)"
    R"({"Name":"unzip","Description":"When present, unzips the sdk in the current directory or in\n\tthe directory )"
    R"(specified by '--output' flag. Overwrites any\n\tfile with GENERATED_SDK_NAME","HasValue":false},)"
    R"({"Name":"output","Description":"When present, defines the directory where the SDK file will\n\tbe saved. )"
    R"(Overwrites any file with GENERATED_SDK_NAME","HasValue":true},)"
    R"({"Name":"a","Description":"Location Flag: use this flag when you want to use an App in your Space as the )"
    R"(source of an Open Api Spec","HasValue":false},)"
    R"({"Name":"f","Description":"Location Flag: use this flag when you want to use a file on your local system as )"
    R"(the Open Api Spec","HasValue":false},)"
    R"({"Name":"l","Description":"Location Flag: use this flag when your Open Api Spec is hosted locally, include )"
    R"(port number","HasValue":false},)"
    R"({"Name":"r","Description":"Location Flag: use this flag when your Open Api Spec is hosted at a URL not on )"
    R"(your computer","HasValue":false}]},)"
    R"({"Namespace":"sdk","Name":"validate","Alias":"","Description":"Determines if an OpenAPI specification is )"
    R"(valid for SDK generation","Usage":"vantle sdk validate OPENAPI_DOC_LOCATION | APP_NAME [OPTIONS]","Flags":[)"
    R"({"Name":"a","Description":"Location Flag: use this flag when you want to use an App in your Space as the )"
    R"(source of an Open Api Spec","HasValue":false},)"
    R"({"Name":"f","Description":"Location Flag: use this flag when you want to use a file on your local system as )"
    R"(the Open Api Spec","HasValue":false},)"
    R"({"Name":"l","Description":"Location Flag: use this flag when your Open Api Spec is hosted locally, include )"
    R"(port number","HasValue":false},)"
    R"({"Name":"r","Description":"Location Flag: use this flag when your Open Api Spec is hosted at a URL not on )"
    R"(your computer","HasValue":false}]},)"
    R"({"Namespace":"sdk","Name":"list","Alias":"","Description":"Lists apps in current space or in the space )"
    R"(provided and\n\t validates the app's OpenAPI documentation located using\n\t the environment variable )"
    R"(`OPENAPI_SPEC`","Usage":"vantle sdk list SPACE","Flags":[)"
    R"({"Name":"url","Description":"When present, displays the OpenAPI url for each app present",)"
    R"("HasValue":false}]}]})";

class MetadataTest : public corvel::testing::EnglishFixture {};

// Compares strings rather than parsed documents, so the order of the keys, the escapes and members
// with empty values such as "Alias" count too.
TEST_F(MetadataTest, EnglishSelfDescriptionBytes) {
  api::ClientFactory clients{api::ClientSettings{}};  // the handshake asks no service
  CorvelPlugin plugin(clients);
  EXPECT_EQ(vantle::plugin::EncodeMetadata(plugin.GetMetadata()), kEnglishMetadata);
}

// Blanks out every description so that two self-descriptions can be compared
// on everything else.
nlohmann::json WithoutDescriptions(nlohmann::json value) {
  // Works on its own by-value copy, so the caller's document keeps its descriptions.
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      // The key stays, with an empty text: a description present on one side only still makes the
      // two documents differ.
      if (key == "Description") member = "";
      else member = WithoutDescriptions(member);
    }
  } else if (value.is_array()) {
    // Elements keep their positions, so a changed order of commands or flags is still seen as a
    // difference.
    for (auto& element : value) element = WithoutDescriptions(element);
  }
  // Strings, numbers and booleans end the recursion and come back as they are.
  return value;
}

TEST_F(MetadataTest, AnotherLocaleChangesOnlyTheDescriptions) {
  corvel::testing::UseLocale("de_DE");
  // Follows UseLocale, which replaces the translation function, so that the table is set up under
  // the German texts before the plugin is asked.
  InitCommandTable();
  api::ClientFactory clients{api::ClientSettings{}};  // the handshake asks no service
  CorvelPlugin plugin(clients);
  const std::string german = vantle::plugin::EncodeMetadata(plugin.GetMetadata());

  // Parsing drops the order of keys within objects, so this comparison covers names, values and
  // array order; the byte comparison above covers key order.
  const auto english = nlohmann::json::parse(kEnglishMetadata);
  const auto translated = nlohmann::json::parse(german);
  EXPECT_EQ(WithoutDescriptions(translated), WithoutDescriptions(english));
  // Without these inequalities the test would also pass if the German run gave English texts
  // throughout.
  EXPECT_NE(translated["Namespaces"][0]["Description"], english["Namespaces"][0]["Description"]);
  // The three commands in order: generate, validate and list.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NE(translated["Commands"][i]["Description"], english["Commands"][i]["Description"]) << i;
  }
  // The go flag has no message of its own: one space in every language.
  EXPECT_EQ(translated["Commands"][0]["Flags"][4]["Description"], " ");
}

}  // namespace
}  // namespace corvel::commands
