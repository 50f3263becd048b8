#include <io.h>
#include <windows.h>

#include <iostream>

#include "hostlib/platform/colour_adapter.hpp"
#include "hostlib/platform/console.hpp"
#include "hostlib/platform/wide_text_windows.hpp"

namespace vantle::platform {
namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// What the control handler needs to put the console back. Written before the
// handler is installed and only read by it.
HANDLE savedConsole = INVALID_HANDLE_VALUE;
DWORD savedMode = 0;

BOOL WINAPI RestoreAndExit(DWORD) {
  SetConsoleMode(savedConsole, savedMode);
  // The one exit below main: an interrupted password entry ends the process at
  // once, as the user asked, with the console usable again.
  ExitProcess(2);
}

class ConsoleQuietInput final : public QuietInput {
 public:
  ConsoleQuietInput(HANDLE console, DWORD mode) : console_(console), mode_(mode) {
    savedConsole = console;
    savedMode = mode;
    SetConsoleCtrlHandler(RestoreAndExit, TRUE);
  }
  ~ConsoleQuietInput() override {
    SetConsoleMode(console_, mode_);
    SetConsoleCtrlHandler(RestoreAndExit, FALSE);
  }

 private:
  HANDLE console_;
  DWORD mode_;
};

}  // namespace

bool IsTerminal(int fd) {
  DWORD mode = 0;
  return GetConsoleMode(HandleOf(fd), &mode) != 0;
}

void PrepareColourOutput() {
  const HANDLE console = HandleOf(1);
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) return;
  if (SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info)) return;
  // Lives as long as std::cout, to the end of the process.
  static ColourAdapterBuffer adapter(std::cout.rdbuf(), info.wAttributes, [console](std::uint16_t attributes) {
    SetConsoleTextAttribute(console, attributes);
  });
  std::cout.rdbuf(&adapter);
}

Result<std::unique_ptr<QuietInput>> QuietInput::Start(int fd) {
  const HANDLE console = HandleOf(fd);
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) return Fail(SystemMessage(GetLastError()));
  auto quietInput = std::make_unique<ConsoleQuietInput>(console, mode);
  const DWORD quiet = (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT;
  if (!SetConsoleMode(console, quiet)) return Fail(SystemMessage(GetLastError()));
  return quietInput;
}

}  // namespace vantle::platform
