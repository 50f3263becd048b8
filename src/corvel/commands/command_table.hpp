// The plugin's command table: the "sdk" namespace, the generate, validate and
// list commands with their texts and flags, and the help layout. Built once at
// start-up from the translated texts and only read afterwards. The switches
// come from the vocabularies (vocabulary.hpp), which the commands read too.
#pragma once

#include <string>
#include <vector>

#include "corvel/commands/command_steps.hpp"
#include "corvel/commands/help_template.hpp"
#include "hostlib/cli/command.hpp"
#include "hostlib/cli/help.hpp"
#include "hostlib/plugin/metadata.hpp"

namespace corvel::commands {

// One command: how the parser and the host see it, and what runs it (as the
// rows of ninja's tool table carry their function).
struct CommandRow {
  vantle::cli::Command command;  // its action is bound when a run starts
  CommandHandler run;
};

struct CommandTable {
  vantle::plugin::Namespace Namespace;
  std::vector<CommandRow> Rows;  // generate, validate, list
  HelpHeadings Headings;
};

// Looks the texts up through the plugin's T and colours the headings as the
// colour setting says now.
CommandTable BuildCommandTable();

// Start-up: builds the program-wide table. Reading it before builds it then.
void InitCommandTable();

const vantle::plugin::Namespace& Namespace();
const std::vector<CommandRow>& CommandRows();
// The parser's per-command help layout, with the start-up headings.
vantle::cli::CommandHelpRenderer CommandHelpTemplate();

// The self-description of each command of `rows`, in order; a command's
// category is its namespace.
std::vector<vantle::plugin::Command> GetPluginCommandDefinition(const std::vector<CommandRow>& rows);

}  // namespace corvel::commands
