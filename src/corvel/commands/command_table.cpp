#include "corvel/commands/command_table.hpp"

#include <optional>

#include "corvel/i18n/translate.hpp"
#include "hostlib/common/format.hpp"

namespace corvel::commands {
namespace {

using vantle::cli::BoolFlag;
using vantle::cli::Flag;
using vantle::cli::StringFlag;

constexpr const char* kNamespaceName = "sdk";

// The location switches, shared by generate and validate.
std::vector<Flag> LocationFlags() {
  return {
      BoolFlag{"a", i18n::T("AppNameFlag")},
      BoolFlag{"f", i18n::T("FileFlag")},
      BoolFlag{"l", i18n::T("LocalHostFlag")},
      BoolFlag{"r", i18n::T("RemoteURLFlag")},
  };
}

vantle::cli::Command MakeCommand(const std::string& name, const char* usageFormat, const char* description,
                                 const char* usageText, std::vector<Flag> flags) {
  vantle::cli::Command command;
  command.Name = name;
  command.Category = kNamespaceName;
  command.Usage = vantle::fmt::Sprintf(usageFormat, kNamespaceName, name);
  command.Description = i18n::T(description);
  command.UsageText = i18n::T(usageText);
  command.Flags = std::move(flags);
  return command;
}

std::optional<CommandTable>& ProgramTable() {
  static std::optional<CommandTable> table;
  return table;
}

const CommandTable& Table() {
  if (!ProgramTable()) InitCommandTable();
  return *ProgramTable();
}

}  // namespace

CommandTable BuildCommandTable() {
  std::vector<Flag> generateFlags = {
      BoolFlag{"android", i18n::T("AndroidFlag")},
      BoolFlag{"ios", i18n::T("iOSFlag")},
      BoolFlag{"swift", i18n::T("SwiftServerFlag")},
      BoolFlag{"js", i18n::T("JavascriptFlag")},
      BoolFlag{"go", " "},
      BoolFlag{"unzip", i18n::T("UnzipFlag")},
      StringFlag{"output", i18n::T("OutputFlag"), ""},
  };
  for (Flag& flag : LocationFlags()) generateFlags.push_back(std::move(flag));

  CommandTable table;
  table.Namespace = {kNamespaceName, i18n::T("NamespaceDesc")};
  table.Commands = {
      MakeCommand("generate",
                  "vantle %v %v OPENAPI_DOC_LOCATION|APP_NAME GENERATED_SDK_NAME --LOCATION --PLATFORM --unzip "
                  "--output",
                  "GenerateDescription", "GenerateUsageText", std::move(generateFlags)),
      MakeCommand("validate", "vantle %v %v OPENAPI_DOC_LOCATION | APP_NAME [OPTIONS]", "ValidateDescription",
                  "ValidateUsageText", LocationFlags()),
      MakeCommand("list", "vantle %v %v SPACE", "ListDescription", "ListUsageText",
                  {BoolFlag{"url", i18n::T("URLFlag")}}),
  };
  table.Headings = TranslatedHeadings();
  return table;
}

void InitCommandTable() { ProgramTable() = BuildCommandTable(); }

const vantle::plugin::Namespace& Namespace() { return Table().Namespace; }

const std::vector<vantle::cli::Command>& CliCommands() { return Table().Commands; }

vantle::cli::CommandHelpRenderer CommandHelpTemplate() {
  const HelpHeadings& headings = Table().Headings;
  return [&headings](const vantle::cli::Command& command) { return RenderCommandHelp(headings, command); };
}

const FlagTable& PlatformTable() {
  static const FlagTable platforms = {
      {"ios", "ios_swift"}, {"swift", "server_swift"}, {"android", "android"}, {"go", "go"}, {"js", "js"},
  };
  return platforms;
}

const FlagTable& LocationTable() {
  static const FlagTable locations = {
      {"a", "appName"}, {"r", "remote"}, {"f", "file"}, {"l", "localhost"},
  };
  return locations;
}

std::vector<vantle::plugin::Command> GetPluginCommandDefinition(const std::vector<vantle::cli::Command>& commands) {
  std::vector<vantle::plugin::Command> definitions;
  for (const vantle::cli::Command& command : commands) {
    vantle::plugin::Command definition;
    definition.Namespace = command.Category;
    definition.Name = command.Name;
    definition.Description = command.Description;
    definition.Usage = command.Usage;
    for (const Flag& flag : command.Flags) {
      definition.Flags.push_back(
          {vantle::cli::FlagName(flag), vantle::cli::FlagUsage(flag), !vantle::cli::IsSwitch(flag)});
    }
    definitions.push_back(std::move(definition));
  }
  return definitions;
}

}  // namespace corvel::commands
