// The developer service: OpenAPI validation (upload, URL, raw text) and SDK
// generation jobs (submit three ways, status, download).
#pragma once

#include "exchange.hpp"
#include "service_state.hpp"

namespace corvel::devservice {

void HandleDeveloperService(ServiceState& state, Exchange& exchange);

}  // namespace corvel::devservice
