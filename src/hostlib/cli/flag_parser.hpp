// Go-flag-style parsing of one argument list against declared flags: "-x" and
// "--x" alike, "-name=value" and "-name value", parsing stops at the first
// argument that is not a flag, and "--" ends the flags.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "hostlib/cli/flag.hpp"
#include "hostlib/common/error.hpp"

namespace vantle::cli {

struct ParsedFlags {
  std::map<std::string, std::string, std::less<>> values;  // by the flag's main name
  std::set<std::string, std::less<>> present;               // main names seen on the line
  std::vector<std::string> args;                            // the positional arguments
};

// Moves the arguments from the first one that starts with a dash (a lone "-"
// does not count) up to a lone "--" in front of the arguments before it, so
// that flags written after the positional arguments are still seen.
std::vector<std::string> ReorderArgs(const std::vector<std::string>& args);

// Parses `args` (already reordered when the caller wants that). Fails with a
// ready-to-show text for an undeclared flag, a text flag without its value or
// a switch with a value that is not a yes/no word.
Result<ParsedFlags> ParseFlags(const std::vector<Flag>& flags, const std::vector<std::string>& args);

}  // namespace vantle::cli
