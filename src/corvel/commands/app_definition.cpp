#include "corvel/commands/app_definition.hpp"

#include "corvel/commands/command_table.hpp"
#include "corvel/commands/generate.hpp"
#include "corvel/commands/list.hpp"
#include "corvel/commands/validate.hpp"
#include "hostlib/common/format.hpp"
#include "hostlib/terminal/ui.hpp"

namespace corvel::commands {
namespace {

std::function<void(vantle::cli::Context&)> ActionFor(const std::string& commandName,
                                                     vantle::plugin::PluginContext& context,
                                                     api::ClientFactory& factory) {
  if (commandName == "generate") {
    return [&context, &factory](vantle::cli::Context& cliContext) {
      const auto ui = vantle::terminal::NewStdUI();
      Generate(*ui, context, factory).Run(cliContext);
    };
  }
  if (commandName == "validate") {
    return [&context, &factory](vantle::cli::Context& cliContext) {
      const auto ui = vantle::terminal::NewStdUI();
      Validate(*ui, context, factory).Run(cliContext);
    };
  }
  if (commandName == "list") {
    return [&context, &factory](vantle::cli::Context& cliContext) {
      const auto ui = vantle::terminal::NewStdUI();
      List(*ui, context, factory).Run(cliContext);
    };
  }
  return {};
}

}  // namespace

vantle::cli::Application GetPluginAppDefinition(const std::string& name, vantle::plugin::PluginContext& context,
                                                std::int64_t major, std::int64_t minor, std::int64_t build,
                                                api::ClientFactory& factory) {
  vantle::cli::Application app;
  app.CommandHelpTemplate = CommandHelpTemplate();
  app.Name = vantle::fmt::Sprintf("vantle %v", name);
  app.Version = vantle::fmt::Sprintf("%v.%v.%v", major, minor, build);
  for (vantle::cli::Command command : CliCommands()) {
    command.Category.clear();
    command.Action = ActionFor(command.Name, context, factory);
    app.Commands.push_back(std::move(command));
  }
  return app;
}

}  // namespace corvel::commands
