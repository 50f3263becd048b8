// The location kind a command line names through its location switches.
#pragma once

#include <optional>
#include <string>

#include "corvel/commands/command_table.hpp"
#include "hostlib/cli/context.hpp"

namespace corvel::commands {

// The kind of the first location switch present, asked in the order a, f, l, r;
// none when no location switch was given.
std::optional<std::string> LocationKind(const vantle::cli::Context& cliContext, const FlagTable& location);

}  // namespace corvel::commands
