// The program-wide trace logger: set once at start-up, closed at the end of a
// run that ends normally.
#pragma once

#include <memory>

#include "hostlib/trace/printer.hpp"

namespace vantle::trace {

// The program-wide logger. Before InitLogger runs it is the discarding logger.
Printer& Logger();

// Start-up: the program-wide logger becomes NewLogger(""), the discarding logger.
void InitLogger();

// End of a normal run: closes the program-wide logger when it can be closed.
void CloseLogger();

// For tests: replace the program-wide logger.
void SetLoggerForTesting(std::unique_ptr<Printer> logger);

}  // namespace vantle::trace
