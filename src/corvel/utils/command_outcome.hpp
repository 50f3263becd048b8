// The common start and end of every command: the help word, the usage failure,
// the standard failure, the login-and-target check and the progress lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hostlib/cli/context.hpp"
#include "hostlib/common/error.hpp"
#include "hostlib/plugin/plugin_context.hpp"
#include "hostlib/terminal/ui.hpp"

namespace corvel::utils {

// Exit statuses of the process.
inline constexpr int kExitSuccess = 0;  // the command ran to its end, or help was shown
inline constexpr int kExitFailure = 1;  // command, usage or configuration failure

// The command's positional arguments. A lone "help", "Help" or "HELP" shows the
// help of `commandName` instead and ends the run with status 0.
std::vector<std::string> BeginCommand(const vantle::cli::Context& cliContext, vantle::terminal::UI& ui,
                                      std::string_view commandName);

// Prints "FAILED", "Incorrect Usage.", each message and the current command's
// help, then ends the run with status 1.
[[noreturn]] void FailWithUsage(const vantle::cli::Context& cliContext, vantle::terminal::UI& ui,
                                const std::vector<std::string>& messages = {});

// Prints `message` as a failure and ends the run with status 1. `err` is not shown.
[[noreturn]] void FailedOnError(vantle::terminal::UI& ui, const std::string& message, const vantle::Error& err);

// Fails with what the user has to do unless they are logged in and have a
// space targeted with both access tokens present.
vantle::Status FailIfUserisNotLoggedIn(vantle::plugin::PluginContext& context);

// Prints a progress line through `ui`: the message and "..." in the header
// colour, flushed at once because a wait follows.
void UISpinnerStart(vantle::terminal::UI& ui, std::string_view message, std::string_view locale);
// Progress lines stay on the screen; there is nothing to stop.
void UISpinnerStop();

}  // namespace corvel::utils
