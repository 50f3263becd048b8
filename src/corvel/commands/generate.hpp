// `sdk generate`: makes a client SDK for one platform from one OpenAPI document.
#pragma once

#include "corvel/commands/command_steps.hpp"
#include "hostlib/cli/context.hpp"

namespace corvel::commands {

// The parser action of the command.
void RunGenerate(const CommandRun& run, const vantle::cli::Context& cliContext);

}  // namespace corvel::commands
