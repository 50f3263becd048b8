// What every command is given and the steps they share: the help word, the
// login check, progress lines, and the ways a command ends on a failure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "corvel/api/client_factory.hpp"
#include "hostlib/cli/context.hpp"
#include "hostlib/common/error.hpp"
#include "hostlib/plugin/plugin_context.hpp"
#include "hostlib/terminal/ui.hpp"

namespace corvel::commands {

// Exit statuses of the process.
inline constexpr int kExitSuccess = 0;  // the command ran to its end, or help was shown
inline constexpr int kExitFailure = 1;  // command, usage or configuration failure

// What a command's run is given: the UI it speaks through, the host's context
// and the maker of its service clients.
struct CommandRun {
  vantle::terminal::UI& ui;
  vantle::plugin::PluginContext& context;
  api::ClientFactory& factory;
};

// A command of the table (command_table.hpp) runs as one of these.
using CommandHandler = void (*)(const CommandRun& run, const vantle::cli::Context& cliContext);

// The positional arguments of the command being run. A lone "help", "Help" or
// "HELP" shows its help instead and ends the run with status 0.
std::vector<std::string> BeginCommand(const vantle::cli::Context& cliContext);

// Prints "FAILED", "Incorrect Usage.", each message and the current command's
// help, then ends the run with status 1.
[[noreturn]] void FailWithUsage(const vantle::cli::Context& cliContext, vantle::terminal::UI& ui,
                                const std::vector<std::string>& messages = {});

// Prints "FAILED" and `message`, then ends the run with status 1. Messages
// arrive finished (translated, coloured, possibly holding "%" from a URL or a
// service text), so they are printed as they are, never as a format.
[[noreturn]] void FailCommand(vantle::terminal::UI& ui, const std::string& message);

// What the user has to do unless they are logged in and have a space targeted
// with both access tokens present.
vantle::Status CheckLogin(vantle::plugin::PluginContext& context);
// The same, ending the run with it as a failure.
void RequireLogin(vantle::terminal::UI& ui, vantle::plugin::PluginContext& context);

// Ends the run with what to install when a system library the command needs
// (opened at run time, see hostlib/platform/system_library.hpp) cannot be loaded.
// Commands ask before their first request, so the message is not lost among the
// ones a failed request gets.
template <class Library>
void RequireLibrary(vantle::terminal::UI& ui, const vantle::Result<Library>& library) {
  if (!library) FailCommand(ui, library.error().message);
}

// Prints a progress line through `ui`: the message and "..." in the header
// colour, flushed at once because a wait follows. It stays on the screen.
void Progress(vantle::terminal::UI& ui, std::string_view message);

}  // namespace corvel::commands
