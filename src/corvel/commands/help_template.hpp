// The layout of a command's help: NAME, USAGE with the usage text, and OPTIONS
// with one aligned line per flag, under headings from the plugin's catalogue.
#pragma once

#include <string>

#include "hostlib/cli/command.hpp"

namespace corvel::commands {

struct HelpHeadings {
  std::string name;     // "NAME:"
  std::string alias;    // "ALIAS:"
  std::string usage;    // "USAGE:"
  std::string options;  // "OPTIONS:"
};

// The headings in the plugin's locale; NAME, USAGE and OPTIONS in bold blue
// when colour is on.
HelpHeadings TranslatedHeadings();

// The help text before column alignment (tabs separate the aligned cells).
std::string RenderCommandHelp(const HelpHeadings& headings, const vantle::cli::Command& command);

}  // namespace corvel::commands
