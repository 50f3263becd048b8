// Settings of `corvel-local`: every service is corvel-devservice on a loopback
// port, the built-in one unless CORVEL_LOCAL_PORT names another, so that tests
// and demos can run the stand-in on any free port. `corvel` has no such override:
// this is the only place that reads the variable.
#include <cstdlib>
#include <string>
#include <string_view>

#include "corvel/settings/host_values.inc"
#include "corvel/settings/loopback_urls.hpp"

namespace {

// CORVEL_LOCAL_PORT when it holds a port number (1 to 65535), else the built-in port.
std::string LocalPort() {
  const char* value = std::getenv("CORVEL_LOCAL_PORT");
  const std::string_view text = value ? value : "";
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return CORVEL_SETTING_LOCAL_PORT;
  }
  const long port = std::strtol(value, nullptr, 10);
  return port >= 1 && port <= 65535 ? std::to_string(port) : CORVEL_SETTING_LOCAL_PORT;
}

}  // namespace

// The port is read when main asks for the settings.
corvel::settings::ProgramSettings corvel::settings::BuiltIn() {
  return ProgramSettings{.host = HostValues(), .endpoints = LoopbackURLs(LocalPort()).Endpoints()};
}
