// The orderly way out of a plugin run: raised where a command cannot go on and
// caught at the top of the run, which prints `text` (no line break) and exits.
#pragma once

#include <string>
#include <utility>

namespace vantle {

struct ExitRequest {
  int status = 1;
  std::string text;  // written to standard output as is; empty writes nothing

  ExitRequest(int exitStatus, std::string message) : status(exitStatus), text(std::move(message)) {}
};

// The orderly failure: exit status 1 after printing `text`.
[[noreturn]] inline void RaiseOrderlyFailure(std::string text = {}) { throw ExitRequest(1, std::move(text)); }

// A normal early end, for help requests: exit status 0, nothing more printed.
[[noreturn]] inline void RaiseEndOfRun() { throw ExitRequest(0, {}); }

}  // namespace vantle
