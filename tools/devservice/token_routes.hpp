// The token servers: UAA "/oauth/token" and IAM "/oidc/token". Both check the
// client's Basic credentials and the form, and answer refresh grants.
#pragma once

#include "exchange.hpp"
#include "service_state.hpp"

namespace corvel::devservice {

void HandleUaa(ServiceState& state, Exchange& exchange);
void HandleIam(ServiceState& state, Exchange& exchange);

}  // namespace corvel::devservice
