// The terminal UI: the one object through which a command talks to the user —
// plain lines, warnings, the OK and FAILED markers, tables and prompts.
#pragma once

#include <array>
#include <concepts>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostlib/common/format.hpp"
#include "hostlib/terminal/prompt.hpp"
#include "hostlib/terminal/table.hpp"

namespace vantle::terminal {

// Values that a variadic printf-style call turns into formatting arguments.
template <class... Ts>
concept FormatArgs = (std::constructible_from<fmt::Arg, Ts> && ...);

template <class... Ts>
std::array<fmt::Arg, sizeof...(Ts)> MakeArgs(Ts&&... values) {
  return {fmt::Arg(std::forward<Ts>(values))...};
}

class UI {
 public:
  virtual ~UI() = default;

  // The operations take a printf-style `format` with its `args`; each has a
  // variadic form below so that callers write ui.Say("%s", text).
  virtual std::string Ask(std::string_view format, std::span<const fmt::Arg> args) = 0;
  virtual std::string AskForPassword(std::string_view format, std::span<const fmt::Arg> args) = 0;
  virtual terminal::Prompt ChoicesPrompt(std::string message, std::vector<std::string> choices,
                                         std::optional<PromptOptions> options) = 0;
  virtual bool Confirm(std::string_view format, std::span<const fmt::Arg> args) = 0;
  virtual bool ConfirmWithDefault(bool defaultBool, std::string_view format, std::span<const fmt::Arg> args) = 0;
  virtual void Failed(std::string_view format, std::span<const fmt::Arg> args) = 0;
  virtual void Ok() = 0;
  virtual terminal::Prompt Prompt(std::string message, std::optional<PromptOptions> options) = 0;
  virtual void Say(std::string_view format, std::span<const fmt::Arg> args) = 0;
  // Index of the chosen entry, or -1 when nothing was chosen.
  virtual int SelectOne(std::vector<std::string> choices, std::string_view format,
                        std::span<const fmt::Arg> args) = 0;
  virtual std::unique_ptr<terminal::Table> Table(std::vector<std::string> headers) = 0;
  virtual void Warn(std::string_view format, std::span<const fmt::Arg> args) = 0;
  virtual std::ostream& Writer() = 0;

  template <class... Ts>
    requires FormatArgs<Ts...>
  std::string Ask(std::string_view format, Ts&&... args) {
    const auto list = MakeArgs(std::forward<Ts>(args)...);
    return Ask(format, std::span<const fmt::Arg>(list));
  }
  template <class... Ts>
    requires FormatArgs<Ts...>
  std::string AskForPassword(std::string_view format, Ts&&... args) {
    const auto list = MakeArgs(std::forward<Ts>(args)...);
    return AskForPassword(format, std::span<const fmt::Arg>(list));
  }
  terminal::Prompt ChoicesPrompt(std::string message, std::vector<std::string> choices) {
    return ChoicesPrompt(std::move(message), std::move(choices), std::nullopt);
  }
  template <class... Ts>
    requires FormatArgs<Ts...>
  bool Confirm(std::string_view format, Ts&&... args) {
    const auto list = MakeArgs(std::forward<Ts>(args)...);
    return Confirm(format, std::span<const fmt::Arg>(list));
  }
  template <class... Ts>
    requires FormatArgs<Ts...>
  bool ConfirmWithDefault(bool defaultBool, std::string_view format, Ts&&... args) {
    const auto list = MakeArgs(std::forward<Ts>(args)...);
    return ConfirmWithDefault(defaultBool, format, std::span<const fmt::Arg>(list));
  }
  template <class... Ts>
    requires FormatArgs<Ts...>
  void Failed(std::string_view format, Ts&&... args) {
    const auto list = MakeArgs(std::forward<Ts>(args)...);
    Failed(format, std::span<const fmt::Arg>(list));
  }
  terminal::Prompt Prompt(std::string message) { return Prompt(std::move(message), std::nullopt); }
  template <class... Ts>
    requires FormatArgs<Ts...>
  void Say(std::string_view format, Ts&&... args) {
    const auto list = MakeArgs(std::forward<Ts>(args)...);
    Say(format, std::span<const fmt::Arg>(list));
  }
  template <class... Ts>
    requires FormatArgs<Ts...>
  int SelectOne(std::vector<std::string> choices, std::string_view format, Ts&&... args) {
    const auto list = MakeArgs(std::forward<Ts>(args)...);
    return SelectOne(std::move(choices), format, std::span<const fmt::Arg>(list));
  }
  template <class... Ts>
    requires FormatArgs<Ts...>
  void Warn(std::string_view format, Ts&&... args) {
    const auto list = MakeArgs(std::forward<Ts>(args)...);
    Warn(format, std::span<const fmt::Arg>(list));
  }
};

// A UI on the process's standard input and standard output.
std::unique_ptr<UI> NewStdUI();

// A UI on the given streams.
std::unique_ptr<UI> NewUI(std::istream& in, std::ostream& out);

}  // namespace vantle::terminal
