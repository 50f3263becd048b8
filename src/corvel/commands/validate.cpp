#include "corvel/commands/validate.hpp"

#include <memory>
#include <ostream>
#include <utility>
#include <variant>

#include "corvel/api/error_text.hpp"
#include "corvel/commands/command_failure.hpp"
#include "corvel/commands/login_clients.hpp"
#include "corvel/commands/resolved_document.hpp"
#include "corvel/commands/service_text.hpp"
#include "corvel/commands/vocabulary.hpp"
#include "corvel/i18n/translate.hpp"
#include "corvel/utils/command_outcome.hpp"
#include "hostlib/common/exit_request.hpp"
#include "hostlib/http/curl_library.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::commands {
namespace {

constexpr std::size_t kDisplayLength = 40;

// A validation that got no verdict: the reason under the words of a failed
// validation, then the end of the run with status 1.
[[noreturn]] void FailValidation(vantle::terminal::UI& ui, const std::string& reason) {
  ui.Say("%s", i18n::T("FailedValidation_DETAILS", {{"DETAILS", reason}}));
  vantle::RaiseOrderlyFailure();
}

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

  vantle::Result<ResolvedDocument> document = ResolveDocument(*locationKind, argument, {ui, context, clients});
  if (!document) FailValidation(ui, document.error().message);
  const api::Verdict verdict = std::visit(
      Overloaded{
          [&](DocumentUpload& upload) {
            api::Verdict uploaded = validator->ValidateOpenAPIDefinitionFromDocument(std::move(upload));
            // An upload that got no answer says why on a line of its own first.
            if (uploaded.status == 0) ui.Writer() << api::ErrorListText(uploaded.errors) << std::endl;
            return uploaded;
          },
          [&](const DocumentURL& url) { return validator->ValidateOpenAPIDefinitionFromURL(url.url); },
          [&](const utils::LocalSpec& served) {
            return validator->ValidateOpenAPIDefinitionFromLocalHost(served.document, served.contentType);
          },
      },
      *document);

  if (verdict.Valid()) {
    ui.Say("%s", i18n::T("SuccessfulValidation"));
    ui.Ok();
    return;
  }
  // A document judged invalid is a normal end; a validation that got no
  // verdict at all (no answer, service error) is a failure.
  if (verdict.Judged()) {
    ui.Say("%s", i18n::T("FailedValidation_DETAILS", {{"DETAILS", VerdictText(verdict)}}));
    return;
  }
  FailValidation(ui, VerdictText(verdict));
}

}  // namespace corvel::commands
