#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>

#include "hostlib/platform/process_start.hpp"
#include "hostlib/platform/wide_text_windows.hpp"

namespace vantle::platform {

std::vector<std::string> StartProcess(int argc, char** argv) {
  // Output is defined byte for byte: no "\r\n" for "\n" on the way out, none
  // taken away on the way in, and the same for every file the program opens.
  _fmode = _O_BINARY;
  for (int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);

  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return {argv, argv + argc};
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(Narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace vantle::platform
