#include "hostlib/plugin/run.hpp"

#include <exception>
#include <iostream>

#include "hostlib/common/exit_request.hpp"
#include "hostlib/common/format.hpp"
#include "hostlib/configuration/core_config.hpp"
#include "hostlib/http/request_limits.hpp"
#include "hostlib/i18n/host_catalogue.hpp"
#include "hostlib/plugin/plugin_context_impl.hpp"

namespace vantle::plugin {
namespace {

// A host configuration file that cannot be loaded or saved ends the run.
[[noreturn]] void OnConfigurationError(const Error& error) {
  RaiseOrderlyFailure(fmt::Sprintf("Configuration error: %v", error.message));
}

}  // namespace

int FinishRun(const ExitRequest& exit) {
  std::cout << exit.text;
  std::cout.flush();
  return exit.status;
}

int Run(Plugin& plugin, const std::vector<std::string>& args, const HostSettings& settings) {
  try {
    const auto store = configuration::NewCoreConfig(settings, OnConfigurationError);
    const std::string name = plugin.GetMetadata().Name;
    const auto context = NewPluginContext(name, *store, settings);
    i18n::SetT(i18n::Tfunc(context->Locale()));
    // The user's HTTPTimeout bounds every request of the run: the commands',
    // the token servers' and the documents fetched on the way.
    http::SetRunTimeLimits(http::TimeLimitsFromSetting(context->HTTPTimeout()));
    plugin.Run(*context, args);
  } catch (const ExitRequest& exit) {
    return FinishRun(exit);
  } catch (const std::exception& fault) {
    // A fault the code did not foresee still ends in order, with its description.
    return FinishRun(ExitRequest(1, fault.what()));
  }
  return 0;
}

}  // namespace vantle::plugin
