// The parser application of the plugin: the command table with an action per
// command, under the plugin's help layout.
#pragma once

#include <string>

#include "corvel/api/client_factory.hpp"
#include "hostlib/cli/application.hpp"
#include "hostlib/plugin/metadata.hpp"
#include "hostlib/plugin/plugin_context.hpp"

namespace corvel::commands {

// Named "vantle <name>", versioned "major.minor.build". Each action runs its
// row of the command table with a new standard UI, `context` and the clients
// `factory` makes; both must outlive the result.
vantle::cli::Application GetPluginAppDefinition(const std::string& name, vantle::plugin::PluginContext& context,
                                                const vantle::plugin::VersionType& version,
                                                api::ClientFactory& factory);

}  // namespace corvel::commands
