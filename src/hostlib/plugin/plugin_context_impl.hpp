// The plugin context handed to every command: answers from the host
// configuration store and the environment at the moment of each call.
#pragma once

#include <memory>
#include <string>

#include "hostlib/common/host_settings.hpp"
#include "hostlib/configuration/read_writer.hpp"
#include "hostlib/plugin/plugin_context.hpp"

namespace vantle::plugin {

// A context for the plugin `pluginName` over `coreConfig`, which must outlive it.
// The plugin's own settings are the file "config.json" in PluginDir(pluginName),
// read on first use. Token refreshes present the client secret of `settings`.
std::unique_ptr<PluginContext> NewPluginContext(const std::string& pluginName, configuration::ReadWriter& coreConfig,
                                                const HostSettings& settings);

}  // namespace vantle::plugin
