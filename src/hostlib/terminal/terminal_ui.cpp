/*
 * Implements the user interface on one input and one output stream. Messages are formatted,
 * coloured where needed and written a line at a time, while prompts and tables are created on the
 * same streams. Ask, AskForPassword, Confirm and SelectOne are shortcuts that build a Prompt with
 * fixed options, resolve it into a local variable and return a plain value in place of a Status.
 */
#include "hostlib/terminal/terminal_ui.hpp"

#include <iostream>

#include "hostlib/i18n/translate.hpp"
#include "hostlib/terminal/color.hpp"
#include "hostlib/trace/program_logger.hpp"

namespace vantle::terminal {
namespace {

// The ready-made prompts never show a default.
PromptOptions ReadyMadeOptions(bool hideInput, bool noLoop) {
  PromptOptions options;
  options.HideInput = hideInput;
  options.HideDefault = true;
  options.NoLoop = noLoop;
  return options;
}

}  // namespace

terminalUI::terminalUI(std::istream& in, std::ostream& out) : In(in), Out(out) {}

void terminalUI::WriteLine(std::string_view text) {
  Out << text << '\n';
  // Flushing each line makes it appear at once, even when Out is buffered.
  Out.flush();
}

void terminalUI::Say(std::string_view format, std::span<const fmt::Arg> args) {
  WriteLine(fmt::Sprintf(format, args));
}

void terminalUI::Warn(std::string_view format, std::span<const fmt::Arg> args) {
  WriteLine(WarningColor(fmt::Sprintf(format, args)));
}

void terminalUI::Ok() { WriteLine(SuccessColor(i18n::T("OK"))); }

void terminalUI::Failed(std::string_view format, std::span<const fmt::Arg> args) {
  WriteLine(FailureColor(i18n::T("FAILED")));
  Say(format, args);
  WriteLine("");

  trace::Printer& logger = trace::Logger();
  // The log gets the word untranslated and uncoloured, unlike the screen, so its text does not
  // depend on language or colour settings.
  logger.Print("FAILED");
  logger.Printf(std::string(format) + "\n", args);
}

std::unique_ptr<terminal::Table> terminalUI::Table(std::vector<std::string> headers) {
  // The table keeps a reference to Out, so the stream must outlive it; the same holds for the
  // prompts below, which keep pointers to both streams.
  return NewPrintableTable(Out, std::move(headers));
}

std::ostream& terminalUI::Writer() { return Out; }

terminal::Prompt terminalUI::Prompt(std::string message, std::optional<PromptOptions> options) {
  // An empty choice list makes the prompt convert the answer to the destination's type. Without
  // options the defaults apply: an empty answer is accepted, the current value is shown and a bad
  // answer is asked again.
  return terminal::Prompt(std::move(message), {}, options.value_or(PromptOptions{}), In, Out);
}

terminal::Prompt terminalUI::ChoicesPrompt(std::string message, std::vector<std::string> choices,
                                           std::optional<PromptOptions> options) {
  return terminal::Prompt(std::move(message), std::move(choices), options.value_or(PromptOptions{}), In, Out);
}

// The ready-made prompts ignore the error: the destination then keeps its
// start value, which is the answer they give.

std::string terminalUI::Ask(std::string_view format, std::span<const fmt::Arg> args) {
  std::string answer;
  (void)Prompt(fmt::Sprintf(format, args), ReadyMadeOptions(false, true)).Resolve(answer);
  return answer;
}

std::string terminalUI::AskForPassword(std::string_view format, std::span<const fmt::Arg> args) {
  std::string passwd;
  (void)Prompt(fmt::Sprintf(format, args), ReadyMadeOptions(true, true)).Resolve(passwd);
  return passwd;
}

bool terminalUI::Confirm(std::string_view format, std::span<const fmt::Arg> args) {
  return ConfirmWithDefault(false, format, args);
}

bool terminalUI::ConfirmWithDefault(bool defaultBool, std::string_view format, std::span<const fmt::Arg> args) {
  // Stays as it is after an empty answer, an unrecognised one or a failed read: with a default of
  // true, "maybe" returns true after a single question.
  bool yn = defaultBool;
  (void)Prompt(fmt::Sprintf(format, args), ReadyMadeOptions(false, true)).Resolve(yn);
  return yn;
}

int terminalUI::SelectOne(std::vector<std::string> choices, std::string_view format,
                          std::span<const fmt::Arg> args) {
  std::string chosen;
  const auto resolved =
      ChoicesPrompt(fmt::Sprintf(format, args), choices, ReadyMadeOptions(false, false)).Resolve(chosen);
  // With looping on and a string destination, a failure here comes from reading the input.
  if (!resolved) return -1;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (choices[i] == chosen) return static_cast<int>(i);
  }
  // Reached when the answer was empty: chosen is then still empty and matches no choice that has
  // text.
  return -1;
}

std::unique_ptr<UI> NewUI(std::istream& in, std::ostream& out) { return std::make_unique<terminalUI>(in, out); }

std::unique_ptr<UI> NewStdUI() {
  // Terminals here interpret colour sequences themselves, so the console colour
  // adapter around standard output passes every byte through unchanged.
  return NewUI(std::cin, std::cout);
}

}  // namespace vantle::terminal
