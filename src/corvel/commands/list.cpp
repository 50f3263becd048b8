#include "corvel/commands/list.hpp"

#include <memory>

#include "corvel/commands/command_failure.hpp"
#include "corvel/i18n/translate.hpp"
#include "corvel/utils/command_outcome.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::commands {

using vantle::terminal::BoldBlue;

void List::Run(const vantle::cli::Context& cliContext) {
  const std::vector<std::string> args = utils::BeginCommand(cliContext, ui, "list");

  // A target space is needed even when another space is named.
  if (const vantle::Status loggedIn = utils::FailIfUserisNotLoggedIn(context); !loggedIn) {
    FailCommand(ui, loggedIn.error().message);
  }

  // No argument lists the current space; one names another space.
  if (args.size() >= 2) utils::FailWithUsage(cliContext, ui);

  vantle::plugin::PluginContext& ctx = context;
  // The two clients check applications at once and may both find the token
  // expired: one refresh serves both.
  const api::SharedRefresh refresh([&ctx] { return ctx.RefreshUAAToken(); });
  const std::string apiEndpoint = context.APIEndpoint();
  const std::string org = context.CurrentOrg().Name;
  const std::string token = context.UAAToken();
  const std::unique_ptr<api::OpenAPIValidator> validator =
      factory.NewOpenAPIValidator(apiEndpoint, org, token, refresh.ForClient());
  const std::unique_ptr<api::CloudFoundryAPI> cloudFoundry =
      factory.NewCloudFoundryAPI(apiEndpoint, *validator, token, refresh.ForClient());

  std::string spaceGUID;
  std::string spaceName;
  if (args.empty()) {
    const vantle::configuration::SpaceFields space = context.CurrentSpace();
    spaceGUID = space.GUID;
    spaceName = space.Name;
  } else {
    spaceName = args[0];
    const vantle::Result<std::string> guid =
        cloudFoundry->GetSpaceGUIDFromUserGUID(apiEndpoint, spaceName, context.UserGUID(), org);
    if (!guid) FailCommand(ui, guid.error().message);
    spaceGUID = *guid;
  }

  const bool withURLs = cliContext.Bool("url");

  utils::UISpinnerStart(ui, i18n::T("GettingAppsSpinnerMessage_SPACE", {{"SPACE", BoldBlue(spaceName)}}),
                        context.Locale());

  const vantle::Result<api::TablePtr> table = withURLs ? cloudFoundry->GetValidatedAppsWithURLs(spaceGUID, ui.Writer())
                                                       : cloudFoundry->GetValidatedAppsWithoutURLs(spaceGUID, ui.Writer());
  if (!table) {
    // The client's fixed text for a space without applications; a normal end.
    if (table.error().message == api::kNoAppsInSpace) {
      ui.Say("%s", i18n::T("NoAppsInSpace_SPACE", {{"SPACE", BoldBlue(spaceName)}}));
      return;
    }
    FailCommand(ui, table.error().message);
  }

  ui.Say("%s", i18n::T("SuccessListMessage_CHECK_X_SPACE",
                       {{"CHECK", vantle::terminal::ColorizeBold("✓", vantle::terminal::Green)},
                        {"X", vantle::terminal::ColorizeBold("X", vantle::terminal::Magenta)},
                        {"SPACE", BoldBlue(spaceName)}}));
  (*table)->Print();
}

}  // namespace corvel::commands
