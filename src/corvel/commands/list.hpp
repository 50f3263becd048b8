// `sdk list`: the applications of a space with the state of their OpenAPI documents.
#pragma once

#include "corvel/commands/command_steps.hpp"
#include "hostlib/cli/context.hpp"

namespace corvel::commands {

// The parser action of the command.
void RunList(const CommandRun& run, const vantle::cli::Context& cliContext);

}  // namespace corvel::commands
