// The way a command stops on a failure after its front checks: the message as
// it is, then the end of the run with status 1.
#pragma once

#include <string>

#include "hostlib/terminal/ui.hpp"

namespace corvel::commands {

// Messages arrive finished (translated, coloured, possibly holding "%" from a
// URL or a service text), so they are printed as they are, never as a format.
[[noreturn]] void FailCommand(vantle::terminal::UI& ui, const std::string& message);

}  // namespace corvel::commands
