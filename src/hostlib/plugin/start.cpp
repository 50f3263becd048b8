#include "hostlib/plugin/start.hpp"

#include <iostream>

#include "hostlib/plugin/run.hpp"

namespace vantle::plugin {
namespace {

constexpr std::string_view kMetadataRequest = "SendMetadata";

void SendMetadata(Plugin& plugin) {
  const std::string json = EncodeMetadata(plugin.GetMetadata());
  // One write and no line break: the host reads the bytes as one JSON value.
  std::cout.write(json.data(), static_cast<std::streamsize>(json.size()));
  std::cout.flush();
  std::cout.clear();  // a failed write is of no further concern
}

}  // namespace

int Start(Plugin& plugin, const std::vector<std::string>& processArgs, const HostSettings& settings) {
  if (processArgs.size() == 2 && processArgs[1] == kMetadataRequest) {
    SendMetadata(plugin);
    return 0;
  }
  const std::vector<std::string> args(processArgs.empty() ? processArgs.end() : processArgs.begin() + 1,
                                      processArgs.end());
  return Run(plugin, args, settings);
}

}  // namespace vantle::plugin
