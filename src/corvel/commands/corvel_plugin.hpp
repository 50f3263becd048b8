// The plugin itself: its self-description for the host and the dispatch of a
// command line to one of its commands.
#pragma once

#include <string>
#include <vector>

#include "corvel/api/client_factory.hpp"
#include "hostlib/plugin/plugin.hpp"

namespace corvel::commands {

class CorvelPlugin : public vantle::plugin::Plugin {
 public:
  // Commands get their clients from `factory`, which must outlive the plugin.
  explicit CorvelPlugin(api::ClientFactory& factory) : factory_(factory) {}

  // Built fresh on every call from the start-up command table.
  vantle::plugin::PluginMetadata GetMetadata() override;

  // Runs the command named by args[0]. A run that ends normally closes the
  // trace logger; an orderly failure passes on to the caller, and any other
  // fault is turned into one carrying its description.
  void Run(vantle::plugin::PluginContext& context, const std::vector<std::string>& args) override;

 private:
  api::ClientFactory& factory_;
};

}  // namespace corvel::commands
