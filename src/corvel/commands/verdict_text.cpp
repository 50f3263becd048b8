/*
 * Words a validation verdict by its HTTP status, from the service's judgement down to a request
 * that got no answer. The records for 400, 500 and 503 are optional; where one is missing,
 * `InternalErrorText` reports the decoding errors instead.
 */
#include "corvel/commands/verdict_text.hpp"

#include "corvel/api/error_text.hpp"
#include "corvel/i18n/translate.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::commands {

namespace {

using i18n::T;
using vantle::terminal::Colorize;
using vantle::terminal::ColorizeBold;

// An error answer whose record did not decode: what the decoding found.
std::string InternalErrorText(const api::Verdict& verdict) {
  return T("InternalERROR", {{"ERROR", Colorize(api::ErrorListText(verdict.errors), vantle::terminal::White)}});
}

}  // namespace

std::string VerdictText(const api::Verdict& verdict) {
  switch (verdict.status) {
    // Status 0 means no answer came, so only the request's own errors can be shown.
    case 0:
      return api::UnexpectedErrorText(verdict.errors);
    // The details are encoded back to JSON and formatted, so their structure stays visible to the
    // user.
    case 200:
      return T("STATUS_DETAILS",
               {{"STATUS", vantle::terminal::BoldBlue(verdict.answer.Status)},
                {"DETAILS", ColorizeBold(api::PrintFormattedJSON(models::Encode(verdict.answer.Details)),
                                         vantle::terminal::Red)}});
    case 400:
      // Test before the dereference below: a 400 whose body did not decode has no `parseErrors`.
      if (!verdict.parseErrors) return InternalErrorText(verdict);
      return T("CouldNotParseSpec_MESSAGE_ERRORS",
               {{"MESSAGE", ColorizeBold(verdict.parseErrors->Message, vantle::terminal::Red)},
                {"ERRORS", api::ParseErrorListText(verdict.parseErrors->Errors)}});
    case 500:
      if (!verdict.serviceError) return InternalErrorText(verdict);
      return T("MESSAGE", {{"MESSAGE", verdict.serviceError->Message}});
    case 503:
      if (!verdict.serviceError) return InternalErrorText(verdict);
      return T("UnableToValidate_MESSAGE",
               {{"MESSAGE", ColorizeBold(verdict.serviceError->Message, vantle::terminal::Red)}});
    // Any other status gets this fixed English literal, which bypasses the catalogue.
    default:
      return "An unexpected error occurred";
  }
}

}  // namespace corvel::commands
