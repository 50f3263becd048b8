/*
 * Answers the path questions for POSIX: one separator, no volume names, no Windows readings.
 */
#include "hostlib/platform/path_rules.hpp"

namespace vantle::platform {

char PathSeparator() { return '/'; }

bool IsPathSeparator(char c) { return c == '/'; }

std::size_t VolumeNameLength(std::string_view) { return 0; }

bool ReadsWindowsNames() { return false; }

}  // namespace vantle::platform
