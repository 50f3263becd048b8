// Settings of `corvel-local`: every service is corvel-devservice on a loopback
// port, the built-in one unless CORVEL_LOCAL_PORT names another, so that tests
// and demos can run the stand-in on any free port. `corvel` has no such override:
// this is the only place that reads the variable.
#include <cstdlib>
#include <string>
#include <string_view>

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

const std::string port = LocalPort();
const std::string serviceProduction = "http://devservice.us-south.localhost:" + port;
const std::string serviceStaging = "http://devservice-staging.localhost:" + port;
const std::string serviceDevelopment = "http://devservice-dev.localhost:" + port;
const std::string cloudFoundryProduction = "http://cf.ng.localhost:" + port;
const std::string cloudFoundryStaging = "http://cf.stage1.ng.localhost:" + port;

}  // namespace

#define CORVEL_SETTING_SERVICE_PRODUCTION_URL serviceProduction
#define CORVEL_SETTING_SERVICE_STAGING_URL serviceStaging
#define CORVEL_SETTING_SERVICE_DEVELOPMENT_URL serviceDevelopment
#define CORVEL_SETTING_CF_PRODUCTION_URL cloudFoundryProduction
#define CORVEL_SETTING_CF_STAGING_URL cloudFoundryStaging
#include "corvel/settings/settings_values.inc"
