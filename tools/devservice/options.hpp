// The command line of corvel-devservice:
//   --fixture FILE [--port N] [--log FILE] [--latency MS] [--tls-cert C --tls-key K [--tls-port N]]
#pragma once

#include <string>
#include <vector>

#include "hostlib/common/error.hpp"
#include "server.hpp"

namespace corvel::devservice {

struct Options {
  std::string fixtureFile;
  ServerSettings server;
  bool help = false;
};

vantle::Result<Options> ParseOptions(const std::vector<std::string>& arguments, int defaultPort);

std::string UsageText();

}  // namespace corvel::devservice
