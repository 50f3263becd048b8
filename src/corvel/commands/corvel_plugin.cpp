/*
 * Describes the plugin to the host and runs one command line for it. Run prints the console banner
 * first, builds a fresh parser application around the context and the client factory, and hands it
 * the arguments. Commands end early by throwing, so the handlers in Run decide what the caller
 * sees.
 */
#include "corvel/commands/corvel_plugin.hpp"

#include <exception>

#include "corvel/api/endpoints.hpp"
#include "corvel/commands/app_definition.hpp"
#include "corvel/commands/command_table.hpp"
#include "corvel/commands/version.hpp"
#include "hostlib/common/exit_request.hpp"
#include "hostlib/terminal/color.hpp"
#include "hostlib/terminal/ui.hpp"
#include "hostlib/trace/program_logger.hpp"

namespace corvel::commands {
namespace {

// The development console's organisation on the staging platform.
void PrintDevConsoleBanner(vantle::plugin::PluginContext& context) {
  if (api::IsDevConsole(context.APIEndpoint(), context.CurrentOrg().Name)) {
    const auto ui = vantle::terminal::NewStdUI();
    ui->Writer() << vantle::terminal::ColorizeBold("Using Dev Console", vantle::terminal::Red) << '\n';
    ui->Writer().flush();
  }
}

}  // namespace

vantle::plugin::PluginMetadata CorvelPlugin::GetMetadata() {
  return vantle::plugin::PluginMetadata{
      .Name = "corvel",
      .Version = kVersion,
      .MinCliVersion = {.Major = 0, .Minor = 4, .Build = 2},
      .Namespaces = {Namespace()},
      .Commands = GetPluginCommandDefinition(CommandRows()),
  };
}

void CorvelPlugin::Run(vantle::plugin::PluginContext& context, const std::vector<std::string>& args) {
  try {
    PrintDevConsoleBanner(context);
    vantle::cli::Application app =
        GetPluginAppDefinition("corvel", context, kVersion, factory_);
    // The parser expects a program name first: {"list", "dev"} becomes {"corvel", "list", "dev"}.
    std::vector<std::string> parserArgs{"corvel"};
    parserArgs.insert(parserArgs.end(), args.begin(), args.end());
    (void)app.Run(parserArgs);  // the parser has already shown what went wrong
  } catch (const vantle::ExitRequest&) {
    // Passed on untouched, so the exit status chosen by the command is kept.
    throw;
  } catch (const std::exception& fault) {
    vantle::RaiseOrderlyFailure(fault.what());
  }
  // Both handlers leave by throwing, so this line is reached only when the parser returns, even if
  // it returned an error.
  vantle::trace::CloseLogger();
}

}  // namespace corvel::commands
