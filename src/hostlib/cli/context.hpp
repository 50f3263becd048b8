// What a command's action sees of its command line: the flags that were given,
// their values and the positional arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hostlib/cli/command.hpp"
#include "hostlib/cli/flag_parser.hpp"

namespace vantle::cli {

class Application;

class Context {
 public:
  Context(Application& app, const Command& command, ParsedFlags parsed)
      : app_(app), command_(command), parsed_(std::move(parsed)) {}

  // Whether the flag was written on the command line, under any of its names.
  bool IsSet(std::string_view name) const;
  // A switch's value; false for a name the command does not declare.
  bool Bool(std::string_view name) const;
  // A text flag's value (its default when absent); empty for an undeclared name.
  std::string String(std::string_view name) const;
  // The positional arguments, in order.
  const std::vector<std::string>& Args() const { return parsed_.args; }

  Application& App() const { return app_; }
  const Command& CurrentCommand() const { return command_; }

 private:
  const std::string* MainName(std::string_view name) const;

  Application& app_;
  const Command& command_;
  ParsedFlags parsed_;
};

}  // namespace vantle::cli
