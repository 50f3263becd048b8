/*
 * Runs one question-and-answer exchange. ResolveInto picks the value path or, when choices were
 * given, the numbered-choice path; each builds its question text and a function that checks and
 * stores an answer, then hands both to AskUntilAccepted. That loop reads through read, which
 * treats terminals and piped input differently, and prints a hint after each refusal unless NoLoop
 * is set. The destination is written only by an accepted answer, so its earlier value serves as
 * the default.
 */
#include "hostlib/terminal/prompt.hpp"

#include <charconv>
#include <optional>
#include <utility>

#include "hostlib/common/format.hpp"
#include "hostlib/i18n/translate.hpp"
#include "hostlib/terminal/answer_reader.hpp"
#include "hostlib/terminal/color.hpp"
#include "hostlib/terminal/prompt_errors.hpp"

namespace vantle::terminal {
namespace {

// The hint shown before asking again, for an answer that did not fit.
std::string HintFor(const Error& error) {
  // Errors are matched by text, so one from ValidateFunc with its own wording reaches the last
  // line and is shown as it stands.
  if (SameError(error, ErrInputEmpty)) return i18n::T("Please enter value.");
  if (SameError(error, ErrInputNotNumber)) return i18n::T("Please enter a valid number.");
  if (SameError(error, ErrInputNotFloatNumber)) return i18n::T("Please enter a valid floating number.");
  if (SameError(error, ErrInputNotBool)) return i18n::T("Please enter 'y', 'n', 'yes' or 'no'.");
  return error.message;
}

// The number a choice answer is written as: decimal, an optional sign.
std::optional<long long> ParseChoiceNumber(std::string_view text) {
  // std::from_chars accepts a minus but no plus, so the plus is dropped here, and only before a
  // digit: "+3" gives 3 while "+-3" is refused.
  if (text.size() > 1 && text[0] == '+' && text[1] >= '0' && text[1] <= '9') text.remove_prefix(1);
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // The whole text has to be consumed, so "2x" or a trailing space is refused, as is a number that
  // overflows.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

Prompt::Prompt(std::string text, std::vector<std::string> choiceTexts, PromptOptions promptOptions,
               std::istream& reader, std::ostream& writer)
    : message(std::move(text)),
      choices(std::move(choiceTexts)),
      options(std::move(promptOptions)),
      Reader(&reader),
      Writer(&writer) {}

Status Prompt::ResolveInto(const DestinationRef& dest) {
  if (choices.empty()) return ResolveValue(dest);
  // A choice is stored as its text, so any destination but a string fails here before a question
  // is printed.
  auto* const* text = std::get_if<std::string*>(&dest);
  if (text == nullptr) {
    return Fail(fmt::Sprintf("%s (unsupported destination type: %s)", message, DestinationTypeName(dest)));
  }
  return ResolveChoice(**text);
}

std::string Prompt::ValueQuestion(const DestinationRef& dest) const {
  if (options.HideDefault) return message;
  if (HoldsBool(dest)) {
    if (options.Required) return message + " [y/n]";
    // The capital letter marks what an empty answer leaves in place. std::get would throw for
    // another type; the HoldsBool test above rules that out.
    const bool yes = std::get<bool>(CurrentValue(dest).value());
    return message + (yes ? " [Y/n]" : " [y/N]");
  }
  if (!options.Required) return fmt::Sprintf("%s (%v)", message, CurrentValue(dest));
  return message;
}

Status Prompt::AskUntilAccepted(const std::string& question, const std::function<Status(const std::string&)>& take,
                                const std::function<std::string(const Error&)>& hint) {
  while (true) {
    const auto answer = read(question);
    // A failed read ends the prompt even when it is allowed to loop, since asking again would not
    // repair the input.
    if (!answer) return std::unexpected(answer.error());

    Status outcome;
    // An empty answer never reaches take. When the prompt is not required, outcome keeps its
    // initial success and the destination stays untouched, which is how the default is accepted.
    if (answer->empty()) {
      if (options.Required) outcome = std::unexpected(ErrInputEmpty);
    } else {
      outcome = take(*answer);
    }

    // Past this line outcome holds an error, so reading error() below is valid.
    if (outcome || options.NoLoop) return outcome;
    Hint(hint(outcome.error()));
  }
}

Status Prompt::ResolveValue(const DestinationRef& dest) {
  const auto take = [&](const std::string& answer) -> Status {
    if (options.ValidateFunc) {
      // Validation comes first, so a rejected answer cannot change the destination.
      if (Status valid = options.ValidateFunc(answer); !valid) return valid;
    }
    return ConvertAnswer(answer, dest);
  };
  return AskUntilAccepted(ValueQuestion(dest), take, HintFor);
}

std::string Prompt::ChoiceQuestion(const std::string& current) const {
  std::string question = message;
  for (std::size_t i = 0; i < choices.size(); ++i) question += fmt::Sprintf("\n%d. %s", i + 1, choices[i]);
  question += i18n::T("\nEnter a number");
  if (!options.HideDefault && !options.Required) {
    std::size_t number = 0;
    for (std::size_t i = 0; i < choices.size(); ++i) {
      if (choices[i] == current) number = i + 1;
    }
    // A current value that is none of the choices, such as an empty string at the start, is shown
    // as empty parentheses.
    question += number == 0 ? std::string(" ()") : fmt::Sprintf(" (%d)", number);
  }
  return question;
}

Status Prompt::ResolveChoice(std::string& dest) {
  const auto take = [&](const std::string& answer) -> Status {
    const auto number = ParseChoiceNumber(answer);
    if (!number) return std::unexpected(ErrInputNotNumber);
    // The lower bound is tested first, so a negative number is never cast to unsigned. With three
    // choices, 0 and 4 are refused and 2 stores choices[1].
    if (*number < 1 || static_cast<unsigned long long>(*number) > choices.size()) {
      return std::unexpected(ErrInputOutOfRange);
    }
    dest = choices[static_cast<std::size_t>(*number - 1)];
    return {};
  };
  // Every refusal of a choice gets the same hint: the range to choose from.
  const auto hint = [&](const Error&) {
    return i18n::T("Please enter a number between 1 to {{.Count}}.", {{"Count", std::to_string(choices.size())}});
  };
  return AskUntilAccepted(ChoiceQuestion(dest), take, hint);
}

Result<std::string> Prompt::read(const std::string& question) {
  *Writer << question << PromptColor(">") << ' ';
  // The question ends without a line feed, so it has to be flushed before the read blocks.
  Writer->flush();

  const int terminal = TerminalDescriptor(*Reader);
  if (options.HideInput) {
    // Echo can be switched off only on a terminal; piped input is read as a plain line. This
    // branch returns before the echo below, so a hidden answer is never written out.
    auto answer = terminal >= 0 ? ReadPassword(*Reader, terminal) : ReadLine(*Reader);
    *Writer << '\n';
    Writer->flush();
    return answer;
  }
  auto answer = ReadLine(*Reader);
  if (terminal < 0 && answer) {
    // Piped input is not echoed by a terminal: show it so the transcript reads well.
    *Writer << *answer << '\n';
    Writer->flush();
  }
  return answer;
}

void Prompt::Hint(const std::string& text) {
  *Writer << FailureColor(text) << '\n';
  Writer->flush();
}

}  // namespace vantle::terminal
