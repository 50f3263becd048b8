/*
 * Holds the one process-wide logger in a function-local static, which is built on first use and
 * starts as the discarding logger.
 */
#include "hostlib/trace/program_logger.hpp"

#include "hostlib/trace/logger.hpp"
#include "hostlib/trace/null_logger.hpp"

namespace vantle::trace {
namespace {

// Written during start-up only; read by everything after it.
std::unique_ptr<Printer>& Current() {
  static std::unique_ptr<Printer> logger = std::make_unique<NullLogger>();
  return logger;
}

}  // namespace

Printer& Logger() { return *Current(); }

void InitLogger() { Current() = NewLogger(""); }

void CloseLogger() {
  if (auto* closer = dynamic_cast<PrinterCloser*>(Current().get())) {
    (void)closer->Close();
  }
}

void SetLoggerForTesting(std::unique_ptr<Printer> logger) {
  // A null argument becomes the discarding logger, since Logger() dereferences the pointer without
  // a check.
  Current() = logger ? std::move(logger) : std::make_unique<NullLogger>();
}

}  // namespace vantle::trace
