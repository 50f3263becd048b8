#include "corvel/commands/validate.hpp"

#include "corvel/commands/location_flag.hpp"
#include "corvel/i18n/translate.hpp"
#include "corvel/utils/command_outcome.hpp"
#include "hostlib/common/exit_request.hpp"

namespace corvel::commands {

void Validate::Run(const vantle::cli::Context& cliContext) {
  const std::vector<std::string> args = utils::BeginCommand(cliContext, ui, "validate");

  if (const vantle::Status loggedIn = utils::FailIfUserisNotLoggedIn(context); !loggedIn) {
    ui.Failed("%s", loggedIn.error().message);
    vantle::RaiseOrderlyFailure();
  }

  if (args.size() != 1) utils::FailWithUsage(cliContext, ui);

  const std::optional<std::string> locationKind = LocationKind(cliContext, location);
  if (!locationKind) utils::FailWithUsage(cliContext, ui, {i18n::T("NoLocationFlagSet")});

  const std::string& argument = args[0];

  // ---- Service work -------------------------------------------------------
  // Next: the progress lines, the validator built from the context, the
  // validation by location kind and its outcome.
  (void)argument;
}

}  // namespace corvel::commands
