// The trace logger interfaces: a Printer takes diagnostic entries, and a
// PrinterCloser is a Printer whose destination can be closed.
#pragma once

#include <array>
#include <concepts>
#include <span>
#include <string_view>
#include <utility>

#include "hostlib/common/error.hpp"
#include "hostlib/common/format.hpp"

namespace vantle::trace {

// Values that a variadic call turns into formatting arguments.
template <class... Ts>
concept FormatArgs = (std::constructible_from<fmt::Arg, Ts> && ...);

class Printer {
 public:
  virtual ~Printer() = default;

  // Default forms, a space between two values when neither is a text.
  virtual void Print(std::span<const fmt::Arg> values) = 0;
  // printf-style.
  virtual void Printf(std::string_view format, std::span<const fmt::Arg> values) = 0;
  // Default forms separated by spaces.
  virtual void Println(std::span<const fmt::Arg> values) = 0;

  template <class... Ts>
    requires FormatArgs<Ts...>
  void Print(Ts&&... values) {
    const std::array<fmt::Arg, sizeof...(Ts)> list{fmt::Arg(std::forward<Ts>(values))...};
    Print(std::span<const fmt::Arg>(list));
  }

  template <class... Ts>
    requires FormatArgs<Ts...>
  void Printf(std::string_view format, Ts&&... values) {
    const std::array<fmt::Arg, sizeof...(Ts)> list{fmt::Arg(std::forward<Ts>(values))...};
    Printf(format, std::span<const fmt::Arg>(list));
  }

  template <class... Ts>
    requires FormatArgs<Ts...>
  void Println(Ts&&... values) {
    const std::array<fmt::Arg, sizeof...(Ts)> list{fmt::Arg(std::forward<Ts>(values))...};
    Println(std::span<const fmt::Arg>(list));
  }
};

class PrinterCloser : public Printer {
 public:
  // Closes the destination; the result of closing it.
  virtual Status Close() = 0;
};

}  // namespace vantle::trace
