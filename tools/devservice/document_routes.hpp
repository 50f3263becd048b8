// Applications' routes: each serves its application's OpenAPI document, and
// published documents are served at their URLs.
#pragma once

#include "exchange.hpp"
#include "service_state.hpp"

namespace corvel::devservice {

void HandleAppRoute(ServiceState& state, Exchange& exchange);

}  // namespace corvel::devservice
