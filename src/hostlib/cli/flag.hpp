// Command-line flags: a switch that is true when present and a text flag that
// takes a value, each known under a name and optional further names.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantle::cli {

struct BoolFlag {
  std::string Name;
  std::string Usage;
  std::vector<std::string> Aliases = {};
};

struct StringFlag {
  std::string Name;
  std::string Usage;
  std::string Value = {};  // the value when the flag is absent
  std::vector<std::string> Aliases = {};
};

using Flag = std::variant<BoolFlag, StringFlag>;

const std::string& FlagName(const Flag& flag);
const std::string& FlagUsage(const Flag& flag);
bool IsSwitch(const Flag& flag);
// Whether `name` is the flag's name or one of its further names.
bool FlagHasName(const Flag& flag, std::string_view name);

}  // namespace vantle::cli
