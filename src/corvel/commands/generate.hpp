// `sdk generate`: makes a client SDK for one platform from one OpenAPI document.
#pragma once

#include "corvel/api/client_factory.hpp"
#include "hostlib/cli/context.hpp"
#include "hostlib/plugin/plugin_context.hpp"
#include "hostlib/terminal/ui.hpp"

namespace corvel::commands {

class Generate {
 public:
  Generate(vantle::terminal::UI& ui, vantle::plugin::PluginContext& context, api::ClientFactory& factory)
      : ui(ui), context(context), factory(factory) {}

  // The parser action of the command.
  void Run(const vantle::cli::Context& cliContext);

 private:
  vantle::terminal::UI& ui;
  vantle::plugin::PluginContext& context;
  api::ClientFactory& factory;
};

}  // namespace corvel::commands
