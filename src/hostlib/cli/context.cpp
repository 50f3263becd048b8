/*
 * Answers an action's questions about its flags. Each lookup first maps the given name, which may
 * be an alias, to the main name, because the parser files values and presence under that name
 * alone.
 */
#include "hostlib/cli/context.hpp"

#include "hostlib/cli/application.hpp"

namespace vantle::cli {

const std::string* Context::MainName(std::string_view name) const {
  for (const Flag& flag : command_.Flags) {
    if (FlagHasName(flag, name)) return &FlagName(flag);
  }
  // The parser's own flags (the help switch) are not in the command's list.
  if (parsed_.values.contains(name)) {
    return &parsed_.values.find(name)->first;
  }
  return nullptr;
}

// A default value does not count: the parser adds a name to the present set only when it meets the
// flag.
bool Context::IsSet(std::string_view name) const {
  const std::string* main = MainName(name);
  return main && parsed_.present.contains(*main);
}

bool Context::Bool(std::string_view name) const { return String(name) == "true"; }

std::string Context::String(std::string_view name) const {
  const std::string* main = MainName(name);
  if (!main) return {};
  const auto it = parsed_.values.find(*main);
  return it == parsed_.values.end() ? std::string() : it->second;
}

}  // namespace vantle::cli
