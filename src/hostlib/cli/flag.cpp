/*
 * Reads the parts common to both flag kinds through std::visit, so callers need not know which one
 * a Flag holds.
 */
#include "hostlib/cli/flag.hpp"

#include <algorithm>

namespace vantle::cli {

const std::string& FlagName(const Flag& flag) {
  // The explicit reference return type matters: without it the lambda would return a copy, and the
  // caller a dangling reference.
  return std::visit([](const auto& f) -> const std::string& { return f.Name; }, flag);
}

const std::string& FlagUsage(const Flag& flag) {
  return std::visit([](const auto& f) -> const std::string& { return f.Usage; }, flag);
}

bool IsSwitch(const Flag& flag) { return std::holds_alternative<BoolFlag>(flag); }

bool FlagHasName(const Flag& flag, std::string_view name) {
  return std::visit(
      [name](const auto& f) {
        return f.Name == name || std::ranges::find(f.Aliases, name) != f.Aliases.end();
      },
      flag);
}

}  // namespace vantle::cli
