/*
 * Prints a finished message through the UI, then raises the orderly failure that ends the run.
 */
#include "corvel/commands/command_failure.hpp"

#include "hostlib/common/exit_request.hpp"

namespace corvel::commands {

void FailCommand(vantle::terminal::UI& ui, const std::string& message) {
  ui.Failed("%s", message);
  vantle::RaiseOrderlyFailure();
}

}  // namespace corvel::commands
