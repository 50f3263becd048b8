#include "hostlib/terminal/answer_reader.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>

namespace vantle::terminal {
namespace {

// The UTF-8 forms of the white-space characters beyond ASCII.
constexpr std::array<std::string_view, 19> kUnicodeSpaces = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Length of the white-space character that `text` starts with (front) or ends
// with (back), or 0.
std::size_t SpaceLength(std::string_view text, bool front) {
  if (text.empty()) return 0;
  if (IsAsciiSpace(front ? text.front() : text.back())) return 1;
  const auto matches = [&](std::string_view space) {
    return front ? text.starts_with(space) : text.ends_with(space);
  };
  for (std::string_view space : kUnicodeSpaces) {
    if (matches(space)) return space.size();
  }
  return 0;
}

// What the signal handler needs to put the terminal back. Written before the
// handler is installed and only read by it.
struct termios savedMode;
int savedDescriptor = -1;

extern "C" void RestoreAndExit(int) {
  tcsetattr(savedDescriptor, TCSANOW, &savedMode);
  // The one exit below main: an interrupted password entry ends the process at
  // once, as the user asked, with the terminal usable again.
  _exit(2);
}

// Watches for interrupt and termination signals while a password is typed and
// puts the previous handlers back afterwards.
class InterruptWatch {
 public:
  InterruptWatch(int fd, const struct termios& mode) {
    savedMode = mode;
    savedDescriptor = fd;
    struct sigaction action {};
    action.sa_handler = RestoreAndExit;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInterrupt_);
    sigaction(SIGTERM, &action, &oldTerminate_);
  }
  ~InterruptWatch() {
    sigaction(SIGINT, &oldInterrupt_, nullptr);
    sigaction(SIGTERM, &oldTerminate_, nullptr);
  }
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

 private:
  struct sigaction oldInterrupt_ {};
  struct sigaction oldTerminate_ {};
};

Error ReadError(const std::istream& in) { return Error(in.bad() ? "read error" : "EOF"); }

}  // namespace

std::string TrimSpace(std::string_view text) {
  while (std::size_t n = SpaceLength(text, true)) text.remove_prefix(n);
  while (std::size_t n = SpaceLength(text, false)) text.remove_suffix(n);
  return std::string(text);
}

Result<std::string> ReadLine(std::istream& in) {
  std::string line;
  char c = 0;
  while (in.get(c)) {
    if (c == '\n') return TrimSpace(line);
    line += c;
  }
  return std::unexpected(ReadError(in));
}

int TerminalDescriptor(const std::istream& in) {
  if (&in != &std::cin) return -1;
  return isatty(STDIN_FILENO) == 1 ? STDIN_FILENO : -1;
}

Result<std::string> ReadPassword(std::istream& in, int fd) {
  struct termios mode {};
  if (tcgetattr(fd, &mode) != 0) return Fail(std::strerror(errno));

  const InterruptWatch watch(fd, mode);
  struct termios quiet = mode;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ICANON | ISIG;
  quiet.c_iflag |= ICRNL;
  if (tcsetattr(fd, TCSANOW, &quiet) != 0) return Fail(std::strerror(errno));

  std::string password;
  char c = 0;
  bool ended = false;
  while (in.get(c)) {
    if (c == '\n') {
      ended = true;
      break;
    }
    password += c;
  }
  const bool failed = !ended && password.empty();
  const Error error = failed ? ReadError(in) : Error();
  tcsetattr(fd, TCSANOW, &mode);

  if (failed) return std::unexpected(error);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return password;
}

}  // namespace vantle::terminal
