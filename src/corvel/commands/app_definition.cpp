/*
 * Turns the command table into a parser application: each row's command is copied and given an
 * action that calls the row's function, so nothing runs until the parser picks a command.
 */
#include "corvel/commands/app_definition.hpp"

#include "corvel/commands/command_table.hpp"
#include "hostlib/terminal/ui.hpp"

namespace corvel::commands {

vantle::cli::Application GetPluginAppDefinition(const std::string& name, vantle::plugin::PluginContext& context,
                                                const vantle::plugin::VersionType& version,
                                                api::ClientFactory& factory) {
  vantle::cli::Application app;
  app.CommandHelpTemplate = CommandHelpTemplate();
  app.Name = "vantle " + name;
  app.Version = version.String();
  for (const auto& [tableCommand, run] : CommandRows()) {
    // A copy, so clearing the category and setting the action leave the table's row as it was.
    vantle::cli::Command command = tableCommand;
    command.Category.clear();
    // `run` is captured by value, so the action does not depend on the loop's binding.
    command.Action = [run, &context, &factory](vantle::cli::Context& cliContext) {
      const auto ui = vantle::terminal::NewStdUI();
      run(CommandRun{*ui, context, factory}, cliContext);
    };
    app.Commands.push_back(std::move(command));
  }
  return app;
}

}  // namespace corvel::commands
