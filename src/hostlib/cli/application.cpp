/*
 * Turns an argument list into one command's action or a help text. Run parses the application
 * flags up to the first positional argument, which names the command; RunCommand then parses what
 * follows against that command's own flags and calls its action with a Context. Help texts go
 * through Print, which aligns their columns, and usage errors are shown before the help and
 * returned. A name that matches nothing ends in ShowCommandHelp, which throws.
 */
#include "hostlib/cli/application.hpp"

#include <algorithm>

#include "hostlib/cli/column_aligner.hpp"
#include "hostlib/cli/context.hpp"
#include "hostlib/cli/flag_parser.hpp"
#include "hostlib/common/exit_request.hpp"

namespace vantle::cli {
namespace {

constexpr int kUnknownHelpTopicStatus = 3;

const BoolFlag kHelpFlag{"help", "show help", {"h"}};
const BoolFlag kVersionFlag{"version", "print the version", {"v"}};

bool DeclaresName(const std::vector<Flag>& flags, std::string_view name) {
  return std::ranges::any_of(flags, [name](const Flag& f) { return FlagHasName(f, name); });
}

}  // namespace

void Application::Print(std::string_view text) {
  *Writer << AlignColumns(text);
  Writer->flush();
}

// The result points into Commands and is valid only while that vector stays unchanged; when two
// commands share a name, the first one wins.
const Command* Application::FindCommand(std::string_view name) const {
  const auto it = std::ranges::find_if(Commands, [name](const Command& c) { return c.HasName(name); });
  return it == Commands.end() ? nullptr : &*it;
}

Command Application::HelpCommand() {
  Command help;
  help.Name = "help";
  help.Aliases = {"h"};
  help.Usage = "help [command]";
  help.Description = "Shows a list of commands or help for one command";
  // The action captures this application, so the command must not outlive it.
  help.Action = [this](Context& context) {
    if (context.Args().empty()) ShowAppHelp();
    else ShowCommandHelp(context.Args().front());
  };
  return help;
}

void Application::ShowAppHelp() {
  // Listing works on a copy, so the added help entry never lands in Commands. An application that
  // declares its own "help" gets no second one.
  std::vector<Command> listed = Commands;
  if (!FindCommand("help")) listed.push_back(HelpCommand());
  Print(AppHelp({Name, Usage, Version, &listed}));
}

void Application::ShowCommandHelp(std::string_view name) {
  if (const Command* command = FindCommand(name)) {
    Print(CommandHelpTemplate(*command));
    return;
  }
  if (name == "help" || name == "h") {
    Print(CommandHelpTemplate(HelpCommand()));
    return;
  }
  *ErrWriter << "No help topic for '" << name << "'\n";
  ErrWriter->flush();
  // The message has already been written, so the exit request carries an empty one.
  throw ExitRequest(kUnknownHelpTopicStatus, "");
}

Status Application::RunCommand(const Command& command, const std::vector<std::string>& args) {
  std::vector<Flag> flags = command.Flags;
  // A command that declares either spelling keeps both to itself. With its own "h" flag and no
  // "help", for instance, "--help" is an undeclared flag and a usage error.
  const bool ownHelpFlag = !DeclaresName(flags, "help") && !DeclaresName(flags, "h");
  if (ownHelpFlag) flags.emplace_back(kHelpFlag);

  auto parsed = ParseFlags(flags, ReorderArgs(args));
  if (!parsed) {
    *Writer << "Incorrect Usage: " << parsed.error().message << "\n\n";
    ShowCommandHelp(command.Name);
    return std::unexpected(parsed.error());
  }
  if (ownHelpFlag && parsed->values["help"] == "true") {
    ShowCommandHelp(command.Name);
    return {};
  }

  Context context(*this, command, std::move(*parsed));
  // An action returns nothing, so the status is success whatever it did, and also when there is no
  // action; an exception passes through.
  if (command.Action) command.Action(context);
  return {};
}

Status Application::Run(const std::vector<std::string>& arguments) {
  // The program name is skipped, but an empty list has none, and stepping past its end would be
  // undefined.
  const std::vector<std::string> args(arguments.empty() ? arguments.begin() : arguments.begin() + 1,
                                      arguments.end());
  const std::vector<Flag> appFlags = {kHelpFlag, kVersionFlag};
  // The arguments are not reordered here: for "list --all" parsing stops at "list" and "--all" is
  // left for the command. Reordered, it would be tested against the application flags and fail.
  auto parsed = ParseFlags(appFlags, args);
  if (!parsed) {
    *Writer << "Incorrect Usage: " << parsed.error().message << "\n\n";
    ShowAppHelp();
    return std::unexpected(parsed.error());
  }
  if (parsed->values["help"] == "true") {
    ShowAppHelp();
    return {};
  }
  if (parsed->values["version"] == "true") {
    *Writer << Name << " version " << Version << "\n";
    Writer->flush();
    return {};
  }
  if (parsed->args.empty()) {
    ShowAppHelp();
    return {};
  }

  const std::string& name = parsed->args.front();
  const std::vector<std::string> rest(parsed->args.begin() + 1, parsed->args.end());
  if (const Command* command = FindCommand(name)) return RunCommand(*command, rest);
  // The temporary help command lives until RunCommand returns, which covers the reference the
  // context holds to it.
  if (name == "help" || name == "h") return RunCommand(HelpCommand(), rest);
  ShowCommandHelp(name);  // raises the unknown-topic exit
  return {};
}

}  // namespace vantle::cli
