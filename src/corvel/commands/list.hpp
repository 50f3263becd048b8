// `sdk list`: the applications of a space with the state of their OpenAPI documents.
#pragma once

#include "hostlib/cli/context.hpp"
#include "hostlib/plugin/plugin_context.hpp"
#include "hostlib/terminal/ui.hpp"

namespace corvel::commands {

class List {
 public:
  List(vantle::terminal::UI& ui, vantle::plugin::PluginContext& context) : ui(ui), context(context) {}

  // The parser action of the command.
  void Run(const vantle::cli::Context& cliContext);

 private:
  vantle::terminal::UI& ui;
  vantle::plugin::PluginContext& context;
};

}  // namespace corvel::commands
