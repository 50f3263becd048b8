#include "corvel/commands/validate.hpp"

#include <utility>
#include <variant>

#include "corvel/commands/command_failure.hpp"
#include "corvel/commands/login_clients.hpp"
#include "corvel/commands/resolved_document.hpp"
#include "corvel/commands/vocabulary.hpp"
#include "corvel/i18n/translate.hpp"
#include "corvel/utils/command_outcome.hpp"
#include "hostlib/common/exit_request.hpp"
#include "hostlib/http/curl_library.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::commands {
namespace {

constexpr std::size_t kDisplayLength = 40;

}  // namespace

std::string ValidationDisplayForm(const std::string& argument) {
  if (argument.size() <= kDisplayLength) return argument;
  return argument.substr(0, kDisplayLength) + "...";
}

void Validate::Run(const vantle::cli::Context& cliContext) {
  const std::vector<std::string> args = utils::BeginCommand(cliContext, ui, "validate");

  if (const vantle::Status loggedIn = utils::FailIfUserisNotLoggedIn(context); !loggedIn) {
    FailCommand(ui, loggedIn.error().message);
  }

  if (args.size() != 1) utils::FailWithUsage(cliContext, ui);

  const std::optional<LocationKind> locationKind = ChosenLocation(cliContext);
  if (!locationKind) utils::FailWithUsage(cliContext, ui, {i18n::T("NoLocationFlagSet")});

  RequireLibrary(ui, vantle::http::SystemCurl());

  const std::string& argument = args[0];
  const std::string locale = context.Locale();

  utils::UISpinnerStart(ui, " ", locale);

  const LoginClients clients(context, factory);
  const std::unique_ptr<api::OpenAPIValidator> validator = clients.NewValidator();

  const std::string shown = vantle::terminal::BoldBlue(ValidationDisplayForm(argument));
  utils::UISpinnerStart(ui, i18n::T("ValidationSpinnerMessage_URL", {{"URL", shown}}), locale);

  ResolvedDocument document =
      ResolveDocument(*locationKind, argument, {ui, context, clients, *validator});
  const api::ValidationOutcome outcome = std::visit(
      Overloaded{
          [&](DocumentUpload& upload) {
            if (!upload.bundled) return validator->ValidateOpenAPIDefinitonFromFile(upload.path);
            return validator->ValidateOpenAPIDefinitionFromDocument({std::move(*upload.bundled), upload.path});
          },
          [&](const DocumentURL& url) { return validator->ValidateOpenAPIDefinitionFromURL(url.url); },
          [&](const utils::LocalSpec& served) {
            return validator->ValidateOpenAPIDefinitionFromLocalHost(served.document, served.contentType);
          },
      },
      document);

  utils::UISpinnerStop();
  if (!outcome) {
    ui.Say("%s", i18n::T("FailedValidation_DETAILS", {{"DETAILS", outcome.error().message}}));
    // A document judged invalid is a normal end; a validation that got no
    // verdict at all (no answer, unreadable file, service error) is a failure.
    if (!outcome.error().verdict) vantle::RaiseOrderlyFailure();
    return;
  }
  ui.Say("%s", i18n::T("SuccessfulValidation"));
  ui.Ok();
}

}  // namespace corvel::commands
