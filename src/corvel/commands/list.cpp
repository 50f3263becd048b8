/*
 * Resolves one space to its GUID, taken from the context or looked up by name, then builds and
 * prints the table of its applications. Login and argument count are checked before the clients
 * are made, because those take the login's token when they are constructed. The lines after a
 * `FailCommand` use the very value it was called for, so it must not return.
 */
#include "corvel/commands/list.hpp"

#include <memory>
#include <optional>

#include "corvel/commands/app_table.hpp"
#include "corvel/commands/login_clients.hpp"
#include "corvel/i18n/translate.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::commands {

using vantle::terminal::BoldBlue;

void RunList(const CommandRun& run, const vantle::cli::Context& cliContext) {
  vantle::terminal::UI& ui = run.ui;
  vantle::plugin::PluginContext& context = run.context;
  const std::vector<std::string> args = BeginCommand(cliContext);

  // A target space is needed even when another space is named.
  RequireLogin(ui, context);

  // No argument lists the current space; one names another space.
  if (args.size() >= 2) FailWithUsage(cliContext, ui);

  // The two clients check applications at once and may both find the token
  // expired: one refresh serves both.
  const LoginClients clients(context, run.factory);
  const std::unique_ptr<api::OpenAPIValidator> validator = clients.NewValidator();
  const std::unique_ptr<api::CloudFoundryAPI> cloudFoundry = clients.NewCloudFoundry();

  std::string spaceGUID;
  std::string spaceName;
  if (args.empty()) {
    // The context already holds this GUID, so the lookup by name is left out.
    const vantle::configuration::SpaceFields space = context.CurrentSpace();
    spaceGUID = space.GUID;
    spaceName = space.Name;
  } else {
    spaceName = args[0];
    const vantle::Result<std::optional<std::string>> guid =
        cloudFoundry->GetSpaceGUID(clients.apiEndpoint, spaceName, context.UserGUID());
    // The result has two layers: an error means the lookup itself failed, while a success holding
    // nothing means that no space of this name was found.
    if (!guid) {
      FailCommand(ui, i18n::T("UnableToGetGUID_SPACE_ERROR",
                              {{"SPACE", BoldBlue(spaceName)},
                               {"ERROR", vantle::terminal::Colorize(guid.error().message, vantle::terminal::White)}}));
    }
    if (!*guid) {
      FailCommand(ui, i18n::T("SpaceNotInOrg_SPACE_ORG", {{"SPACE", BoldBlue(spaceName)}, {"ORG", BoldBlue(clients.org)}}));
    }
    spaceGUID = **guid;
  }

  const bool withURLs = cliContext.Bool("url");

  Progress(ui, i18n::T("GettingAppsSpinnerMessage_SPACE", {{"SPACE", BoldBlue(spaceName)}}));

  const vantle::Result<TablePtr> table = ValidatedAppsTable(
      {*cloudFoundry, *validator, clients.factory.transport()}, spaceGUID, withURLs, ui.Writer());
  if (!table) FailCommand(ui, table.error().message);
  // A null table is not a failure: the space has no applications, and the run ends normally with a
  // message.
  if (*table == nullptr) {
    ui.Say("%s", i18n::T("NoAppsInSpace_SPACE", {{"SPACE", BoldBlue(spaceName)}}));
    return;
  }

  // Said only once the table exists, so a failed check leaves no success line behind.
  ui.Say("%s", i18n::T("SuccessListMessage_CHECK_X_SPACE",
                       {{"CHECK", vantle::terminal::ColorizeBold("✓", vantle::terminal::Green)},
                        {"X", vantle::terminal::ColorizeBold("X", vantle::terminal::Magenta)},
                        {"SPACE", BoldBlue(spaceName)}}));
  (*table)->Print();
}

}  // namespace corvel::commands
