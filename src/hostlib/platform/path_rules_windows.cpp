/*
 * Answers the path questions for Windows from the characters alone, never asking whether a drive
 * or share exists.
 */
#include "hostlib/platform/path_rules.hpp"

namespace vantle::platform {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

char PathSeparator() { return '\\'; }

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::size_t VolumeNameLength(std::string_view path) {
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') return 2;
  // "\\server\share": two separators, a server name, a separator, a share name.
  if (path.size() < 5 || !IsPathSeparator(path[0]) || !IsPathSeparator(path[1]) || IsPathSeparator(path[2])) {
    return 0;
  }
  // Index 2 is already known to be no separator. In \\srv\data\x the scans stop at 5 and then at
  // 10, the length returned.
  std::size_t i = 3;
  while (i < path.size() && !IsPathSeparator(path[i])) ++i;
  if (i + 1 >= path.size() || IsPathSeparator(path[i + 1])) return 0;
  ++i;
  while (i < path.size() && !IsPathSeparator(path[i])) ++i;
  return i;
}

bool ReadsWindowsNames() { return true; }

}  // namespace vantle::platform
