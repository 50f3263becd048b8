// One command of a command-line application: its names, help texts, flags and
// the action that runs it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hostlib/cli/flag.hpp"

namespace vantle::cli {

class Context;

struct Command {
  std::string Name;
  std::vector<std::string> Aliases = {};
  std::string Category = {};
  std::string Usage = {};        // the usage line
  std::string UsageText = {};    // printed below the usage line in the help
  std::string Description = {};
  std::vector<Flag> Flags = {};
  std::function<void(Context&)> Action = {};

  bool HasName(std::string_view name) const;
};

}  // namespace vantle::cli
