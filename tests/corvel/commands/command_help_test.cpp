/*
 * Compares the complete help text of `generate`, `validate` and `list`, byte for byte, with texts
 * written out here. A helper builds the plugin's application, lets it show one command's help and
 * returns what reached standard output. The coloured texts are derived from the plain ones by
 * wrapping the headings. The headings' colour is fixed when the command table is built, so the
 * order of setting the colour and calling `InitCommandTable` decides what is shown.
 */
#include <gtest/gtest.h>

#include "corvel/commands/app_definition.hpp"
#include "corvel/capture_output.hpp"
#include "corvel/commands/command_table.hpp"
#include "corvel/commands/english_fixture.hpp"
#include "corvel/commands/fake_plugin_context.hpp"
#include "corvel/commands/version.hpp"

namespace corvel::commands {
namespace {

using corvel::testing::CaptureOutput;

// Spaces at line ends count too, as after `--go`, which has no description, and in the last line.
// Descriptions start two spaces after the longest option: `--output value` has 14 bytes, so with
// the indent of 3 they begin after 19.
const std::string kGenerateHelp =
    "NAME:\n"
    "   generate - Generates a mobile SDK from a given OpenAPI specification or Cloud\n"
    "   Foundry application in the current space\n"
    "\n"
    "\n"
    "USAGE:\n"
    "   vantle sdk generate OPENAPI_DOC_LOCATION|APP_NAME GENERATED_SDK_NAME --LOCATION --PLATFORM --unzip "
    "--output\n"
    "\n"
    "    OPENAPI_DOC_LOCATION  - is a raw OpenAPI specification.\n"
    "                            Can be a URL hosting a spec or local file path (absolute or prefixed with current "
    "directory './')\n"
    "                            Can be either json or yaml.\n"
    "    APP_NAME              - is the name of an app running in your current space\n"
    "                            hosting OpenAPI specification.\n"
    "    GENERATED_SDK_NAME    - is the name of the generated SDK\n"
    "\n"
    "\n"
    "OPTIONS:\n"
    "   --android       When present, generates an SDK for the Android platform\n"
    "   --ios           When present, generates an SDK for the iOS / Swift platform\n"
    "   --swift         When present, generates an SDK for the Swift Server platform\n"
    "   --js            When present, generates a Javascript SDK\n"
    "   --go            \n"
    "   --unzip         When present, unzips the sdk in the current directory or in\n"
    "                   the directory specified by '--output' flag. Overwrites any\n"
    "                   file with GENERATED_SDK_NAME\n"
    "   --output value  When present, defines the directory where the SDK file will\n"
    "                   be saved. Overwrites any file with GENERATED_SDK_NAME\n"
    "   -a              Location Flag: use this flag when you want to use an App in your Space as the source of an "
    "Open Api Spec\n"
    "   -f              Location Flag: use this flag when you want to use a file on your local system as the Open "
    "Api Spec\n"
    "   -l              Location Flag: use this flag when your Open Api Spec is hosted locally, include port number\n"
    "   -r              Location Flag: use this flag when your Open Api Spec is hosted at a URL not on your "
    "computer\n"
    "   \n";

// The longest option here has 2 bytes, so the descriptions begin after 7 and not after 19: a new
// long flag would shift every option line.
const std::string kValidateHelp =
    "NAME:\n"
    "   validate - Determines if an OpenAPI specification is valid for SDK generation\n"
    "\n"
    "\n"
    "USAGE:\n"
    "   vantle sdk validate OPENAPI_DOC_LOCATION | APP_NAME [OPTIONS]\n"
    "\n"
    "   OPENAPI_DOC_LOCATION - is a raw OpenAPI specification (URL to spec or local file; json or yaml)\n"
    "   APP_NAME    - is the name of an app running in your current space hosting\n"
    "                 OpenAPI spec\n"
    "\n"
    "\n"
    "OPTIONS:\n"
    "   -a  Location Flag: use this flag when you want to use an App in your Space as the source of an Open Api Spec\n"
    "   -f  Location Flag: use this flag when you want to use a file on your local system as the Open Api Spec\n"
    "   -l  Location Flag: use this flag when your Open Api Spec is hosted locally, include port number\n"
    "   -r  Location Flag: use this flag when your Open Api Spec is hosted at a URL not on your computer\n"
    "   \n";

// The uneven indent under SPACE belongs to the expected bytes.
const std::string kListHelp =
    "NAME:\n"
    "   list - Lists apps in current space or in the space provided and\n"
    "   validates the app's OpenAPI documentation located using\n"
    "   the environment variable `OPENAPI_SPEC`\n"
    "\n"
    "\n"
    "USAGE:\n"
    "   vantle sdk list SPACE\n"
    "\n"
    "   SPACE - defines another space within the current organization\n"
    "            in which to search for apps\n"
    "\n"
    "\n"
    "OPTIONS:\n"
    "   --url  When present, displays the OpenAPI url for each app present\n"
    "   \n";

// Bold blue, the style of the three headings.
std::string Bold34(const std::string& text) { return "\x1b[1;34m" + text + "\x1b[0m"; }

// Works on its own copy, so the plain constants stay usable for the other tests.
std::string Coloured(std::string help) {
  for (const std::string heading : {"NAME:", "USAGE:", "OPTIONS:"}) {
    // The newline is part of the search but not of the replaced length, so only a heading that
    // ends its line is found and its line break stays. If a heading were missing, `find` would
    // give `npos` and `replace` would throw.
    help.replace(help.find(heading + "\n"), heading.size(), Bold34(heading));
  }
  return help;
}

class CommandHelpTest : public corvel::testing::EnglishFixture {
 protected:
  // Builds a new application on each call, but the headings still come from the command table as
  // it was last built. The context and the client factory are declared first and so outlive the
  // application.
  std::string HelpOf(const std::string& command) {
    corvel::testing::FakePluginContext context;
    api::ClientFactory clients{api::ClientSettings{}};  // help asks no service
    vantle::cli::Application app =
        GetPluginAppDefinition("corvel", context, kVersion, clients);
    // Capturing starts after the application is built, so the result holds the help text alone.
    CaptureOutput out;
    app.ShowCommandHelp(command);
    return out.str();
  }
};

TEST_F(CommandHelpTest, PlainHelpOfEachCommand) {
  EXPECT_EQ(HelpOf("generate"), kGenerateHelp);
  EXPECT_EQ(HelpOf("validate"), kValidateHelp);
  EXPECT_EQ(HelpOf("list"), kListHelp);
}

TEST_F(CommandHelpTest, HeadingsAreBoldBlueWhenColourIsOnAtStartUp) {
  vantle::terminal::SetColorsForTesting(true);
  // Must follow the colour switch: the table takes the escape codes into its texts while it is
  // built.
  InitCommandTable();
  EXPECT_EQ(HelpOf("generate"), Coloured(kGenerateHelp));
  EXPECT_EQ(HelpOf("validate"), Coloured(kValidateHelp));
  EXPECT_EQ(HelpOf("list"), Coloured(kListHelp));
}

TEST_F(CommandHelpTest, HeadingsFollowTheColourDecisionOfStartUpOnly) {
  // The table was built with colour off; turning it on later changes nothing.
  vantle::terminal::SetColorsForTesting(true);
  // `HelpOf` has made a new application with colour on, and the headings are plain all the same.
  EXPECT_EQ(HelpOf("list"), kListHelp);
}

}  // namespace
}  // namespace corvel::commands
