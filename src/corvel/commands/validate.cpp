#include "corvel/commands/validate.hpp"

#include <memory>
#include <ostream>
#include <utility>
#include <variant>

#include "corvel/api/error_text.hpp"
#include "corvel/commands/login_clients.hpp"
#include "corvel/commands/resolved_document.hpp"
#include "corvel/commands/service_text.hpp"
#include "corvel/commands/vocabulary.hpp"
#include "corvel/i18n/translate.hpp"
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

void RunValidate(const CommandRun& run, const vantle::cli::Context& cliContext) {
  vantle::terminal::UI& ui = run.ui;
  const std::vector<std::string> args = BeginCommand(cliContext);
  RequireLogin(ui, run.context);
  if (args.size() != 1) FailWithUsage(cliContext, ui);

  const std::optional<LocationKind> locationKind = ChosenLocation(cliContext);
  if (!locationKind) FailWithUsage(cliContext, ui, {i18n::T("NoLocationFlagSet")});

  RequireLibrary(ui, vantle::http::SystemCurl());

  const std::string& argument = args[0];

  // A progress line without words, " ...", comes first: validate has always
  // printed it, and scripts that read its output expect the lines where they
  // have always been.
  Progress(ui, " ");

  const LoginClients clients(run.context, run.factory);
  const std::unique_ptr<api::OpenAPIValidator> validator = clients.NewValidator();

  const std::string shown = vantle::terminal::BoldBlue(ValidationDisplayForm(argument));
  Progress(ui, i18n::T("ValidationSpinnerMessage_URL", {{"URL", shown}}));

  vantle::Result<ResolvedDocument> document = ResolveDocument(*locationKind, argument, {ui, run.context, clients});
  if (!document) FailValidation(ui, document.error().message);
  const bool uploaded = std::holds_alternative<api::RequestFile>(*document);
  const api::Verdict verdict = validator->Validate(std::move(*document));
  // An upload that got no answer says why on a line of its own first.
  if (uploaded && verdict.status == 0) ui.Writer() << api::ErrorListText(verdict.errors) << std::endl;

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
