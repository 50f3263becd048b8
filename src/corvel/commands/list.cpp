#include "corvel/commands/list.hpp"

#include "corvel/utils/command_outcome.hpp"
#include "hostlib/common/exit_request.hpp"

namespace corvel::commands {

void List::Run(const vantle::cli::Context& cliContext) {
  const std::vector<std::string> args = utils::BeginCommand(cliContext, ui, "list");

  // A target space is needed even when another space is named.
  if (const vantle::Status loggedIn = utils::FailIfUserisNotLoggedIn(context); !loggedIn) {
    ui.Failed("%s", loggedIn.error().message);
    vantle::RaiseOrderlyFailure();
  }

  // No argument lists the current space; one names another space.
  if (args.size() >= 2) utils::FailWithUsage(cliContext, ui);

  const bool withURLs = cliContext.Bool("url");

  // ---- Service work -------------------------------------------------------
  // Next: the validator and Cloud Foundry clients built from the context, the
  // space's GUID (looked up when a space is named), the progress line, the
  // validated applications with or without their document URLs, the legend and
  // the table.
  (void)withURLs;
}

}  // namespace corvel::commands
