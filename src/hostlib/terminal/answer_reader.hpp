// Reading a prompt's answer: a line from any stream, or a password without echo
// from a terminal.
#pragma once

#include <istream>
#include <string>
#include <string_view>

#include "hostlib/common/error.hpp"

namespace vantle::terminal {

// One line, read a byte at a time up to a line feed, with surrounding white
// space removed. End of input before the line feed is an error ("EOF") and the
// bytes read so far are dropped.
Result<std::string> ReadLine(std::istream& in);

// The descriptor behind `in` when it is the process's standard input and that
// is a terminal; -1 otherwise.
int TerminalDescriptor(const std::istream& in);

// A line typed on the terminal `fd` with echo switched off, read through `in`.
// The terminal's mode is restored afterwards; an interrupt or termination
// signal during the read restores it and ends the process with status 2.
Result<std::string> ReadPassword(std::istream& in, int fd);

// Removes leading and trailing white space, Unicode spaces included.
std::string TrimSpace(std::string_view text);

}  // namespace vantle::terminal
