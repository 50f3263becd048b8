// The UI on a pair of streams: prompts read from In, everything is written to
// Out and flushed at once, so each line is out before the program goes on.
#pragma once

#include <istream>
#include <ostream>

#include "hostlib/terminal/ui.hpp"

namespace vantle::terminal {

// Overrides the forms that take a span of arguments. The using-declarations matter: an override
// hides every base overload of the same name, so without them a call such as ui.Say("%s", text) on
// this type would not compile.
class terminalUI final : public UI {
 public:
  terminalUI(std::istream& in, std::ostream& out);

  using UI::Ask;
  using UI::AskForPassword;
  using UI::ChoicesPrompt;
  using UI::Confirm;
  using UI::ConfirmWithDefault;
  using UI::Failed;
  using UI::Prompt;
  using UI::Say;
  using UI::SelectOne;
  using UI::Warn;

  std::string Ask(std::string_view format, std::span<const fmt::Arg> args) override;
  std::string AskForPassword(std::string_view format, std::span<const fmt::Arg> args) override;
  // The return type is spelled terminal::Prompt because inside the class the bare name Prompt
  // finds the member function. Table below is qualified for the same reason.
  terminal::Prompt ChoicesPrompt(std::string message, std::vector<std::string> choices,
                                 std::optional<PromptOptions> options) override;
  bool Confirm(std::string_view format, std::span<const fmt::Arg> args) override;
  bool ConfirmWithDefault(bool defaultBool, std::string_view format, std::span<const fmt::Arg> args) override;
  void Failed(std::string_view format, std::span<const fmt::Arg> args) override;
  void Ok() override;
  terminal::Prompt Prompt(std::string message, std::optional<PromptOptions> options) override;
  void Say(std::string_view format, std::span<const fmt::Arg> args) override;
  int SelectOne(std::vector<std::string> choices, std::string_view format, std::span<const fmt::Arg> args) override;
  std::unique_ptr<terminal::Table> Table(std::vector<std::string> headers) override;
  void Warn(std::string_view format, std::span<const fmt::Arg> args) override;
  std::ostream& Writer() override;

  // References bound at construction: the streams belong to the caller and must outlive this
  // object, and two UIs on one stream share its position and state.
  std::istream& In;
  std::ostream& Out;

 private:
  void WriteLine(std::string_view text);
};

}  // namespace vantle::terminal
