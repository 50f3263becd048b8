// What the program does first on each system: standard streams and files that
// pass bytes unchanged, and the command line in UTF-8.
#pragma once

#include <string>
#include <vector>

namespace vantle::platform {

// Prepares the process and returns its arguments, the program's name first. On
// Windows the arguments are read from the wide command line, files and standard
// streams are switched to binary mode (no line-ending translation) and the
// console to UTF-8 output.
std::vector<std::string> StartProcess(int argc, char** argv);

}  // namespace vantle::platform
