// corvel: the `sdk` plugin of the vantle command line. Sets up the program-wide
// state once, then answers the host's handshake or runs one command line.
#include <string>
#include <vector>

#include "corvel/commands/command_table.hpp"
#include "corvel/commands/corvel_plugin.hpp"
#include "corvel/i18n/init.hpp"
#include "corvel/settings.hpp"
#include "hostlib/configuration/core_config.hpp"
#include "hostlib/configuration/locations.hpp"
#include "hostlib/i18n/host_catalogue.hpp"
#include "hostlib/platform/process_start.hpp"
#include "hostlib/plugin/run.hpp"
#include "hostlib/plugin/start.hpp"
#include "hostlib/terminal/color.hpp"
#include "hostlib/trace/program_logger.hpp"

namespace {

// The plugin's locale comes from the host configuration. A file that cannot be
// read only means no locale is configured: the handshake must not fail on it.
void InitPluginTranslations(const vantle::HostSettings& settings) {
  const auto config = vantle::configuration::NewCoreConfig(settings, [](const vantle::Error&) {});
  corvel::i18n::InitPluginTranslations(config.get());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> processArgs = vantle::platform::StartProcess(argc, argv);
  try {
    vantle::configuration::InitVantleTmpDir();
    vantle::terminal::InitColorSupport();
    vantle::trace::InitLogger();
    if (const vantle::Status hostTexts = vantle::i18n::InitHostTranslations(); !hostTexts) {
      return vantle::plugin::FinishRun(vantle::ExitRequest(1, hostTexts.error().message));
    }
    const corvel::settings::ProgramSettings settings = corvel::settings::BuiltIn();
    InitPluginTranslations(settings.host);
    corvel::commands::InitCommandTable();

    corvel::api::ClientFactory clients(corvel::api::ClientSettings{.endpoints = settings.endpoints});
    corvel::commands::CorvelPlugin plugin(clients);
    return vantle::plugin::Start(plugin, processArgs, settings.host);
  } catch (const vantle::ExitRequest& exit) {
    return vantle::plugin::FinishRun(exit);
  }
}
