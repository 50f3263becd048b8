// The writing trace logger and the constructors that choose a logger from a
// trace setting: nothing, standard error, or a file appended to.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "hostlib/trace/printer.hpp"

namespace vantle::trace {

// Writes each entry whole to a file descriptor, adding a line break when the
// entry does not end with one. Write errors are ignored.
class loggerImpl final : public PrinterCloser {
 public:
  explicit loggerImpl(int descriptor);

  using Printer::Print;
  using Printer::Printf;
  using Printer::Println;

  Status Close() override;
  void Print(std::span<const fmt::Arg> values) override;
  void Printf(std::string_view format, std::span<const fmt::Arg> values) override;
  void Println(std::span<const fmt::Arg> values) override;

 private:
  void Output(std::string entry);

  int c_;  // closed by Close; -1 once closed
};

// "" and "false" (any case) discard, "true" (any case) writes to standard error,
// anything else is a file path appended to, taken exactly as given.
std::unique_ptr<Printer> NewLogger(std::string_view setting);

// Appends to `path`, creating it when missing. When the file cannot be opened
// the reason goes to standard error and the logger writes there instead.
std::unique_ptr<PrinterCloser> NewFileLogger(const std::string& path);

}  // namespace vantle::trace
