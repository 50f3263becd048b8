// `sdk validate`: tells whether one OpenAPI document is fit for SDK generation.
#pragma once

#include "corvel/commands/command_table.hpp"
#include "hostlib/cli/context.hpp"
#include "hostlib/plugin/plugin_context.hpp"
#include "hostlib/terminal/ui.hpp"

namespace corvel::commands {

class Validate {
 public:
  Validate(vantle::terminal::UI& ui, vantle::plugin::PluginContext& context, const FlagTable& location)
      : ui(ui), context(context), location(location) {}

  // The parser action of the command.
  void Run(const vantle::cli::Context& cliContext);

 private:
  vantle::terminal::UI& ui;
  vantle::plugin::PluginContext& context;
  const FlagTable& location;
};

}  // namespace corvel::commands
