// `sdk validate`: tells whether one OpenAPI document is fit for SDK generation.
#pragma once

#include <string>

#include "corvel/commands/command_steps.hpp"
#include "hostlib/cli/context.hpp"

namespace corvel::commands {

// The argument as a progress line shows it: at most 40 bytes, then "...".
std::string ValidationDisplayForm(const std::string& argument);

// The parser action of the command.
void RunValidate(const CommandRun& run, const vantle::cli::Context& cliContext);

}  // namespace corvel::commands
