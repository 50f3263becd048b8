#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hostlib/platform/console.hpp"

namespace vantle::platform {
namespace {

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

class TerminalQuietInput final : public QuietInput {
 public:
  TerminalQuietInput(int fd, const struct termios& mode) : fd_(fd), mode_(mode) {
    savedMode = mode;
    savedDescriptor = fd;
    struct sigaction action {};
    action.sa_handler = RestoreAndExit;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInterrupt_);
    sigaction(SIGTERM, &action, &oldTerminate_);
  }
  ~TerminalQuietInput() override {
    tcsetattr(fd_, TCSANOW, &mode_);
    sigaction(SIGINT, &oldInterrupt_, nullptr);
    sigaction(SIGTERM, &oldTerminate_, nullptr);
  }

 private:
  int fd_;
  struct termios mode_;
  struct sigaction oldInterrupt_ {};
  struct sigaction oldTerminate_ {};
};

}  // namespace

bool IsTerminal(int fd) { return isatty(fd) == 1; }

void PrepareColourOutput() {}

Result<std::unique_ptr<QuietInput>> QuietInput::Start(int fd) {
  struct termios mode {};
  if (tcgetattr(fd, &mode) != 0) return Fail(std::strerror(errno));
  auto quietInput = std::make_unique<TerminalQuietInput>(fd, mode);
  struct termios quiet = mode;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ICANON | ISIG;
  quiet.c_iflag |= ICRNL;
  if (tcsetattr(fd, TCSANOW, &quiet) != 0) return Fail(std::strerror(errno));
  return quietInput;
}

}  // namespace vantle::platform
