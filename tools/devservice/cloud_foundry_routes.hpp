// The Cloud Foundry v2 API: the applications of a space, an application's
// environment, and the spaces of a user.
#pragma once

#include "exchange.hpp"
#include "service_state.hpp"

namespace corvel::devservice {

void HandleCloudFoundry(ServiceState& state, Exchange& exchange);

}  // namespace corvel::devservice
