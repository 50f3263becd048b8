// The plugin's process entry: answers the host's "SendMetadata" handshake or
// hands the command line to the command-run path.
#pragma once

#include <string>
#include <vector>

#include "hostlib/common/host_settings.hpp"
#include "hostlib/plugin/plugin.hpp"

namespace vantle::plugin {

// `processArgs` are the program path followed by the user's arguments. Exactly
// one argument that is "SendMetadata" (case-sensitive) writes the metadata JSON
// to standard output; anything else runs the command line. Returns the exit
// status of the process. `settings` are the program's, for the command run.
int Start(Plugin& plugin, const std::vector<std::string>& processArgs, const HostSettings& settings);

}  // namespace vantle::plugin
