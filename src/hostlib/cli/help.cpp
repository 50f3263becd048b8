/*
 * Builds the help texts as plain strings with a tab between a name and its description. Nothing is
 * aligned or printed here; the caller does both. Optional parts, such as a version or a command's
 * options, are left out together with their headings when empty.
 */
#include "hostlib/cli/help.hpp"

#include "hostlib/common/ascii_space.hpp"

namespace vantle::cli {
namespace {

// Multi-line descriptions read as one line in the command list.
std::string OneLine(const std::string& text) {
  std::string out;
  bool pendingSpace = false;
  // A space is held back until the next visible character, so a run of any length yields just one:
  // "a \n b" becomes "a b". This also removes tabs, which would otherwise open a further column.
  for (const char c : TrimASCIISpace(text)) {
    if (IsASCIISpace(c)) {
      pendingSpace = true;
      continue;
    }
    if (pendingSpace) out += ' ';
    pendingSpace = false;
    out += c;
  }
  return out;
}

std::string JoinNames(const Command& command) {
  std::string names = command.Name;
  for (const std::string& alias : command.Aliases) names += ", " + alias;
  return names;
}

}  // namespace

std::string FlagHelpLine(const Flag& flag) {
  const std::string& name = FlagName(flag);
  // A one-character name takes one dash and a longer one two, so a text flag "o" reads "-o value".
  // Aliases are not shown.
  std::string line = (name.size() == 1 ? "-" : "--") + name;
  if (!IsSwitch(flag)) line += " value";
  return line + "\t" + std::string(TrimASCIISpace(FlagUsage(flag)));
}

std::string DefaultCommandHelp(const Command& command) {
  std::string help = "NAME:\n   " + command.Name;
  if (!command.Description.empty()) help += " - " + command.Description;
  // Without a usage line the command's bare name stands in.
  help += "\n\nUSAGE:\n   " + (command.Usage.empty() ? command.Name : command.Usage) + "\n";
  if (!command.UsageText.empty()) help += "\n" + command.UsageText + "\n";
  if (!command.Flags.empty()) {
    help += "\nOPTIONS:\n";
    for (const Flag& flag : command.Flags) help += "   " + FlagHelpLine(flag) + "\n";
  }
  return help;
}

std::string AppHelp(const AppHelpFields& app) {
  std::string help = "NAME:\n   " + app.name + " - " + app.usage + "\n\n";
  help += "USAGE:\n   " + app.name + " [global options] command [command options] [arguments...]\n\n";
  if (!app.version.empty()) help += "VERSION:\n   " + app.version + "\n\n";
  help += "COMMANDS:\n";
  // A null list prints the heading with nothing below it.
  if (app.commands) {
    for (const Command& command : *app.commands) {
      help += "   " + JoinNames(command) + "\t" + OneLine(command.Description) + "\n";
    }
  }
  help += "\nGLOBAL OPTIONS:\n";
  // These two lines are written out by hand and must be kept in step with the application flags
  // that Application::Run parses.
  help += "   --help, -h\tshow help\n";
  if (!app.version.empty()) help += "   --version, -v\tprint the version\n";
  return help;
}

}  // namespace vantle::cli
