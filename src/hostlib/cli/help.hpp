// The parser's own help texts: the plain per-command help used when an
// application sets no layout of its own, and the application help.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hostlib/cli/command.hpp"

namespace vantle::cli {

// Renders one command's help; tabs in the result separate aligned columns.
using CommandHelpRenderer = std::function<std::string(const Command&)>;

// The flag's help line: "-x" or "--name", " value" for a text flag, a tab and
// the usage text without surrounding white space.
std::string FlagHelpLine(const Flag& flag);

std::string DefaultCommandHelp(const Command& command);

struct AppHelpFields {
  std::string name;
  std::string usage;
  std::string version;
  const std::vector<Command>* commands = nullptr;
};
std::string AppHelp(const AppHelpFields& app);

}  // namespace vantle::cli
