// The interface the host library expects of a plugin: its self-description and
// the run of one command line.
#pragma once

#include <string>
#include <vector>

#include "hostlib/plugin/metadata.hpp"
#include "hostlib/plugin/plugin_context.hpp"

namespace vantle::plugin {

class Plugin {
 public:
  virtual ~Plugin() = default;

  virtual PluginMetadata GetMetadata() = 0;
  // `args` are the process arguments after the program path; the command name first.
  virtual void Run(PluginContext& context, const std::vector<std::string>& args) = 0;
};

}  // namespace vantle::plugin
