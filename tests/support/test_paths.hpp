// Where a test finds the checkout's files and the build's programs. CTest hands
// each test these paths in its environment (tests/CMakeLists.txt) rather than
// compiling them in, so a test's object file is the same in every clone and a
// compiler cache filled by one clone serves another.
#pragma once

#include <filesystem>
#include <string_view>

namespace corvel::testing {

// The path in environment variable `variable`. Unset (a program run by hand,
// or listing its tests), it names a file that does not exist, so the test
// that uses it fails there and says which variable was missing.
std::filesystem::path PathFromEnvironment(const char* variable);

// `relative` below the checkout's root (CORVEL_SOURCE_DIR).
std::filesystem::path SourcePath(std::string_view relative);

}  // namespace corvel::testing
