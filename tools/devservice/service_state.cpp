/*
 * Builds the shared state from the fixture and writes the listening ports into text.
 */
#include "service_state.hpp"

#include "defaults.hpp"

namespace corvel::devservice {
namespace {

void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
  // Searching on after the inserted text keeps a replacement from being replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

// `world` is moved from first, so the later members read `fixture`, which must stay declared
// before them.
ServiceState::ServiceState(Fixture world)
    : fixture(std::move(world)),
      documents(fixture),
      tokens(fixture),
      jobs(fixture.jobPolls),
      overrides(fixture.overrides),
      iamClientSecret(fixture.auth.iamClientSecret.value_or(std::string(kDefaultIamClientSecret))) {}

std::string ServiceState::ExpandPorts(std::string text) const {
  ReplaceAll(text, "{{port}}", std::to_string(httpPort));
  // Without an HTTPS listener a route still names a port that exists.
  ReplaceAll(text, "{{tls_port}}", std::to_string(tlsPort != 0 ? tlsPort : httpPort));
  return text;
}

}  // namespace corvel::devservice
