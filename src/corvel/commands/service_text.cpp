/*
 * Turns the outcome of a validation or a generation into one message for the user. `VerdictText`
 * chooses by HTTP status, `GenerationFailureText` by the kind of failure, passing a refused submit
 * on to `RejectedText`, which looks at the status again. The decoded error records are optional,
 * so each branch tests for its record before reading it and has a more general text to fall back
 * on.
 */
#include "corvel/commands/service_text.hpp"

#include "corvel/api/error_text.hpp"
#include "corvel/i18n/translate.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::commands {

namespace {

using Kind = api::GenerationFailure::Kind;
using i18n::T;
using vantle::terminal::Colorize;
using vantle::terminal::ColorizeBold;

// An error answer whose record did not decode: what the decoding found.
std::string InternalErrorText(const api::Verdict& verdict) {
  return T("InternalERROR", {{"ERROR", Colorize(api::ErrorListText(verdict.errors), vantle::terminal::White)}});
}

// The service's parse errors of a document it could not read.
std::string ParseErrorsText(const models::CorvelParseError& parseErrors) {
  return T("CouldNotParseSpec_MESSAGE_ERRORS", {{"MESSAGE", ColorizeBold(parseErrors.Message, vantle::terminal::Red)},
                                                {"ERRORS", api::ParseErrorListText(parseErrors.Errors)}});
}

// The list may be empty, and `front()` on an empty vector is undefined, so an empty text stands
// in.
std::string FirstMessage(const std::vector<models::Message>& messages) {
  return messages.empty() ? std::string() : messages.front().Message;
}

// A submit answered outside 200-202.
std::string RejectedText(const api::GenerationFailure& failure) {
  switch (failure.status) {
    case 400:
      // Without a decoded record there is nothing specific to quote, so the general internal error
      // is shown.
      if (!failure.parseErrors) return T("Internal");
      return ParseErrorsText(*failure.parseErrors);
    case 401:
    case 403:
    // These statuses share one record type, `serviceError`, whereas a 400 carries `parseErrors`.
    case 500:
    case 502:
    case 503:
      if (!failure.serviceError) return T("Internal");
      return T("UnableToGenerate_MESSAGE",
               {{"MESSAGE", ColorizeBold(failure.serviceError->Message, vantle::terminal::Red)}});
    default:
      return T("UnexpectedError");
  }
}

}  // namespace

std::string UnexpectedErrorText(const std::vector<std::string>& errors) {
  return T("Unexpected_ERROR", {{"ERROR", Colorize(api::ErrorListText(errors), vantle::terminal::Red)}});
}

std::string VerdictText(const api::Verdict& verdict) {
  switch (verdict.status) {
    // Status 0 stands for a request that got no answer, so the only material is the list of
    // request errors.
    case 0:
      return UnexpectedErrorText(verdict.errors);
    case 200:
      // A 200 that reaches this point carries a judgement: its status word and its details,
      // encoded back to JSON for display.
      return T("STATUS_DETAILS",
               {{"STATUS", vantle::terminal::BoldBlue(verdict.answer.Status)},
                {"DETAILS", ColorizeBold(api::PrintFormattedJSON(models::Encode(verdict.answer.Details)),
                                         vantle::terminal::Red)}});
    case 400:
      // The record is missing when the body did not decode; `errors` then says why.
      if (!verdict.parseErrors) return InternalErrorText(verdict);
      return ParseErrorsText(*verdict.parseErrors);
    case 500:
      if (!verdict.serviceError) return InternalErrorText(verdict);
      // The service's message is passed on without added colour, unlike the one for 503.
      return T("MESSAGE", {{"MESSAGE", verdict.serviceError->Message}});
    case 503:
      if (!verdict.serviceError) return InternalErrorText(verdict);
      return T("UnableToValidate_MESSAGE",
               {{"MESSAGE", ColorizeBold(verdict.serviceError->Message, vantle::terminal::Red)}});
    // This text is a literal and does not go through the catalogue, so it stays English in every
    // locale.
    default:
      return "An unexpected error occurred";
  }
}

std::string GenerationFailureText(const api::GenerationFailure& failure) {
  switch (failure.kind) {
    case Kind::NoAnswer:
      // An empty error list would leave the message without a reason, so a text that needs none is
      // used.
      return failure.errors.empty() ? T("UnexpectedError") : UnexpectedErrorText(failure.errors);
    case Kind::Rejected:
      return RejectedText(failure);
    case Kind::JobFailed:
      // A failed job shows all its messages, while an invalid document below shows just the first.
      return T("GenerationFailedDETAILS", {{"DETAILS", api::MessageListText(failure.messages)}});
    case Kind::JobInvalid:
      return T("InvalidSpecDETAILS", {{"DETAILS", FirstMessage(failure.messages)}});
    case Kind::JobUnknown:
      return T("Internal");
    case Kind::StatusUnreadable:
      // The message is optional here: with none, the identifier without a placeholder is used.
      if (failure.messages.empty()) return T("GenerationError");
      return T("GenerationErrorMESSAGE", {{"MESSAGE", FirstMessage(failure.messages)}});
    case Kind::ArchiveMissing:
      // The colour goes round the whole translated sentence here, not just the inserted value.
      return ColorizeBold(T("InternalERROR", {{"ERROR", api::ErrorListText(failure.errors)}}), vantle::terminal::Red);
    case Kind::ArchiveNotReady:
      return T("JobTakingTooLong_URL", {{"URL", Colorize(failure.path, vantle::terminal::Blue)}});
    case Kind::ArchiveIncomplete:
      // `reason` is shown as it stands, so whoever fills it must supply the finished wording.
      return failure.reason;
    case Kind::SaveFailed:
      return T("UnableToSaveSDK_FILENAME_ERROR", {{"FILENAME", vantle::terminal::BoldBlue(failure.path)},
                                                  {"ERROR", Colorize(failure.reason, vantle::terminal::White)}});
    case Kind::Interrupted:
      return "interrupted";
  }
  // Every listed kind returns above; this covers a value outside them.
  return {};
}

}  // namespace corvel::commands
