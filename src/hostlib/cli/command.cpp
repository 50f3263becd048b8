/*
 * Matches a name, case included, against the command's name and aliases.
 */
#include "hostlib/cli/command.hpp"

#include <algorithm>

namespace vantle::cli {

bool Command::HasName(std::string_view name) const {
  return Name == name || std::ranges::find(Aliases, name) != Aliases.end();
}

}  // namespace vantle::cli
