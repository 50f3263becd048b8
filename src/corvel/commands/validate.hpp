// `sdk validate`: tells whether one OpenAPI document is fit for SDK generation.
#pragma once

#include <string>

#include "corvel/api/client_factory.hpp"
#include "hostlib/cli/context.hpp"
#include "hostlib/plugin/plugin_context.hpp"
#include "hostlib/terminal/ui.hpp"

namespace corvel::commands {

// The argument as a progress line shows it: at most 40 bytes, then "...".
std::string ValidationDisplayForm(const std::string& argument);

class Validate {
 public:
  Validate(vantle::terminal::UI& ui, vantle::plugin::PluginContext& context, api::ClientFactory& factory)
      : ui(ui), context(context), factory(factory) {}

  // The parser action of the command.
  void Run(const vantle::cli::Context& cliContext);

 private:
  vantle::terminal::UI& ui;
  vantle::plugin::PluginContext& context;
  api::ClientFactory& factory;
};

}  // namespace corvel::commands
