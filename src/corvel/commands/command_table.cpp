/*
 * Builds the command table once and serves it to both the parser and the host. BuildCommandTable
 * turns the location and platform vocabularies into flags and pairs each command with its handler.
 * The result sits in one function-local static, which the accessors reach through Table().
 * GetPluginCommandDefinition then reshapes the same rows into the host's form, so both sides see
 * the same names, flags and usage texts.
 */
#include "corvel/commands/command_table.hpp"

#include <optional>

#include "corvel/commands/generate.hpp"
#include "corvel/commands/list.hpp"
#include "corvel/commands/validate.hpp"
#include "corvel/commands/vocabulary.hpp"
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
  std::vector<Flag> flags;
  for (const Location& location : kLocations) {
    flags.push_back(BoolFlag{std::string(location.flag), i18n::T(location.usageMessage)});
  }
  return flags;
}

// The platform switches, then unzip and output.
std::vector<Flag> GenerateFlags() {
  std::vector<Flag> flags;
  for (const Platform& platform : kPlatforms) {
    // A platform without a usage message gets a single space as its usage text, and its null
    // message pointer is not passed to T.
    flags.push_back(BoolFlag{std::string(platform.flag), platform.usageMessage ? i18n::T(platform.usageMessage) : " "});
  }
  flags.push_back(BoolFlag{"unzip", i18n::T("UnzipFlag")});
  flags.push_back(StringFlag{"output", i18n::T("OutputFlag"), ""});
  // The temporary vector lives until the loop ends, so its flags can be moved out rather than
  // copied.
  for (Flag& flag : LocationFlags()) flags.push_back(std::move(flag));
  return flags;
}

// `usageFormat` must hold exactly two %v, filled with the namespace and then the name: "vantle %v
// %v SPACE" becomes "vantle sdk list SPACE". `description` and `usageText` are message keys and
// are translated here.
CommandRow MakeCommand(const std::string& name, const char* usageFormat, const char* description,
                       const char* usageText, std::vector<Flag> flags, CommandHandler run) {
  vantle::cli::Command command;
  command.Name = name;
  command.Category = kNamespaceName;
  command.Usage = vantle::fmt::Sprintf(usageFormat, kNamespaceName, name);
  command.Description = i18n::T(description);
  command.UsageText = i18n::T(usageText);
  command.Flags = std::move(flags);
  return CommandRow{std::move(command), run};
}

// Empty until the first build, so no text is looked up during static initialisation.
std::optional<CommandTable>& ProgramTable() {
  static std::optional<CommandTable> table;
  return table;
}

const CommandTable& Table() {
  // InitCommandTable writes through ProgramTable and not through this function, so building on
  // demand does not recurse.
  if (!ProgramTable()) InitCommandTable();
  return *ProgramTable();
}

}  // namespace

CommandTable BuildCommandTable() {
  CommandTable table;
  table.Namespace = {kNamespaceName, i18n::T("NamespaceDesc")};
  table.Rows = {
      MakeCommand("generate",
                  "vantle %v %v OPENAPI_DOC_LOCATION|APP_NAME GENERATED_SDK_NAME --LOCATION --PLATFORM --unzip "
                  "--output",
                  "GenerateDescription", "GenerateUsageText", GenerateFlags(), RunGenerate),
      MakeCommand("validate", "vantle %v %v OPENAPI_DOC_LOCATION | APP_NAME [OPTIONS]", "ValidateDescription",
                  "ValidateUsageText", LocationFlags(), RunValidate),
      MakeCommand("list", "vantle %v %v SPACE", "ListDescription", "ListUsageText",
                  {BoolFlag{"url", i18n::T("URLFlag")}}, RunList),
  };
  table.Headings = TranslatedHeadings();
  return table;
}

void InitCommandTable() { ProgramTable() = BuildCommandTable(); }

const vantle::plugin::Namespace& Namespace() { return Table().Namespace; }

const std::vector<CommandRow>& CommandRows() { return Table().Rows; }

// The renderer keeps a reference to the headings inside the static table, not a copy, so it can
// outlive this call.
vantle::cli::CommandHelpRenderer CommandHelpTemplate() {
  const HelpHeadings& headings = Table().Headings;
  return [&headings](const vantle::cli::Command& command) { return RenderCommandHelp(headings, command); };
}

std::vector<vantle::plugin::Command> GetPluginCommandDefinition(const std::vector<CommandRow>& rows) {
  std::vector<vantle::plugin::Command> definitions;
  for (const CommandRow& row : rows) {
    const vantle::cli::Command& command = row.command;
    vantle::plugin::Command definition;
    definition.Namespace = command.Category;
    definition.Name = command.Name;
    definition.Description = command.Description;
    definition.Usage = command.Usage;
    for (const Flag& flag : command.Flags) {
      // The last field is the negation of IsSwitch, which marks the flags that are not plain
      // switches.
      definition.Flags.push_back(
          {vantle::cli::FlagName(flag), vantle::cli::FlagUsage(flag), !vantle::cli::IsSwitch(flag)});
    }
    definitions.push_back(std::move(definition));
  }
  return definitions;
}

}  // namespace corvel::commands
