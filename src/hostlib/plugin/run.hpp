// The command-run path: opens the host configuration, builds the plugin
// context, switches the host library's texts to its locale and runs the plugin.
#pragma once

#include <string>
#include <vector>

#include "hostlib/common/exit_request.hpp"
#include "hostlib/common/host_settings.hpp"
#include "hostlib/plugin/plugin.hpp"

namespace vantle::plugin {

// Runs the plugin on `args` (the arguments after the program path) and returns
// the exit status. An orderly failure raised anywhere on the way, including a
// configuration error while the context is being built, has its text written
// to standard output without a line break and ends the run with its status.
// `settings` are the program's, for the host configuration and token refreshes.
int Run(Plugin& plugin, const std::vector<std::string>& args, const HostSettings& settings);

// Writes the text of an orderly end as it is (no line break) and gives its status.
int FinishRun(const ExitRequest& exit);

}  // namespace vantle::plugin
