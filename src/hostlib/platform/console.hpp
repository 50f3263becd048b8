// The terminal as each system offers it: whether a descriptor is one, colour
// escape sequences on it, and typing without echo.
#pragma once

#include <memory>

#include "hostlib/common/error.hpp"

namespace vantle::platform {

// Whether descriptor `fd` (0, 1 or 2) is a terminal; on Windows, a console
// (the NUL device is none, though the C library's isatty says so).
bool IsTerminal(int fd);

// Makes the terminal behind standard output show the colour escape sequences
// that the colour functions write. POSIX terminals do already. A Windows
// console is switched to escape-sequence processing; where it cannot be, an
// adapter in front of std::cout turns the sequences into console colours.
void PrepareColourOutput();

// Echo switched off on terminal `fd` while the object lives, restored when it
// goes. An interrupt (Ctrl-C) or termination while it is off restores the
// terminal first and ends the process with status 2.
class QuietInput {
 public:
  static Result<std::unique_ptr<QuietInput>> Start(int fd);
  virtual ~QuietInput() = default;

 protected:
  QuietInput() = default;
};

}  // namespace vantle::platform
