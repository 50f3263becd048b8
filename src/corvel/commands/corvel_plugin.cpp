#include "corvel/commands/corvel_plugin.hpp"

#include <exception>
#include <iostream>

#include "corvel/commands/app_definition.hpp"
#include "corvel/commands/command_table.hpp"
#include "corvel/commands/default_client_factory.hpp"
#include "hostlib/common/exit_request.hpp"
#include "hostlib/terminal/color.hpp"
#include "hostlib/trace/program_logger.hpp"

namespace corvel::commands {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The development console's organisation on the staging platform.
void PrintDevConsoleBanner(vantle::plugin::PluginContext& context) {
  if (Upper(context.CurrentOrg().Name) == "QEX_SAND" && context.APIEndpoint().find("stage1") != std::string::npos) {
    std::cout << vantle::terminal::ColorizeBold("Using Dev Console", vantle::terminal::Red) << '\n';
    std::cout.flush();
  }
}

}  // namespace

CorvelPlugin::CorvelPlugin() : factory_(DefaultClientFactory()) {}

vantle::plugin::PluginMetadata CorvelPlugin::GetMetadata() {
  return vantle::plugin::PluginMetadata{
      .Name = "corvel",
      // The project's version (CMakeLists.txt), which the Debian package carries too.
      .Version = {.Major = CORVEL_VERSION_MAJOR, .Minor = CORVEL_VERSION_MINOR, .Build = CORVEL_VERSION_PATCH},
      .MinCliVersion = {.Major = 0, .Minor = 4, .Build = 2},
      .Namespaces = {Namespace()},
      .Commands = GetPluginCommandDefinition(CliCommands()),
  };
}

void CorvelPlugin::Run(vantle::plugin::PluginContext& context, const std::vector<std::string>& args) {
  try {
    PrintDevConsoleBanner(context);
    vantle::cli::Application app = GetPluginAppDefinition("corvel", context, 0, 1, 12, factory_);
    std::vector<std::string> parserArgs{"corvel"};
    parserArgs.insert(parserArgs.end(), args.begin(), args.end());
    (void)app.Run(parserArgs);  // the parser has already shown what went wrong
  } catch (const vantle::ExitRequest&) {
    throw;
  } catch (const std::exception& fault) {
    vantle::RaiseOrderlyFailure(fault.what());
  }
  vantle::trace::CloseLogger();
}

}  // namespace corvel::commands
