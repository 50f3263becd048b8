// The discarding logger: every entry is dropped. It cannot be closed.
#pragma once

#include "hostlib/trace/printer.hpp"

namespace vantle::trace {

class NullLogger final : public Printer {
 public:
  using Printer::Print;
  using Printer::Printf;
  using Printer::Println;

  void Print(std::span<const fmt::Arg>) override {}
  void Printf(std::string_view, std::span<const fmt::Arg>) override {}
  void Println(std::span<const fmt::Arg>) override {}
};

}  // namespace vantle::trace
