// A command-line application: a name, a version and commands, run on an
// argument list. Besides the given commands it offers a `help` command and the
// application flags --help and --version, and a help flag on every command.
#pragma once

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "hostlib/cli/command.hpp"
#include "hostlib/cli/help.hpp"
#include "hostlib/common/error.hpp"

namespace vantle::cli {

class Application {
 public:
  std::string Name;
  std::string Version;
  std::string Usage = "A new cli application";
  std::vector<Command> Commands;
  // The layout of a command's help; its tabs are aligned before printing.
  CommandHelpRenderer CommandHelpTemplate = DefaultCommandHelp;
  std::ostream* Writer = &std::cout;
  std::ostream* ErrWriter = &std::cerr;

  // Runs the command named by arguments[1] (arguments[0] stands for the
  // program). Usage errors are printed with the help and also returned. A
  // command name outside the application raises vantle::ExitRequest with
  // status 3 after its message went to ErrWriter.
  Status Run(const std::vector<std::string>& arguments);

  void ShowAppHelp();
  // Prints the help of the named command; an unknown name is handled as in Run.
  void ShowCommandHelp(std::string_view name);

 private:
  const Command* FindCommand(std::string_view name) const;
  Command HelpCommand();
  Status RunCommand(const Command& command, const std::vector<std::string>& args);
  void Print(std::string_view text);
};

}  // namespace vantle::cli
