// The way a command stops on a failure after its front checks: the message as
// it is, then the end of the run with status 1.
#pragma once

#include <string>

#include "hostlib/common/error.hpp"
#include "hostlib/terminal/ui.hpp"

namespace corvel::commands {

// Messages arrive finished (translated, coloured, possibly holding "%" from a
// URL or a service text), so they are printed as they are, never as a format.
[[noreturn]] void FailCommand(vantle::terminal::UI& ui, const std::string& message);

// Ends the run with what to install when a system library the command needs
// (opened at run time, see hostlib/platform/system_library.hpp) cannot be loaded.
// Commands ask before their first request, so the message is not lost among the
// ones a failed request gets.
template <class Library>
void RequireLibrary(vantle::terminal::UI& ui, const vantle::Result<Library>& library) {
  if (!library) FailCommand(ui, library.error().message);
}

}  // namespace corvel::commands
