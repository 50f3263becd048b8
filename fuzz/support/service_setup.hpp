// What the service-client harnesses share: the plugin's English texts with colour
// on (so the message paths that colour values run too), no standard output, and
// a token refresh that succeeds or fails as the input says, and client settings
// shaped like the program's.
#pragma once

#include <string>

#include "corvel/api/client_settings.hpp"
#include "corvel/api/token_wrapper.hpp"

namespace corvel::fuzz {

// Once per process, before the first input.
void PrepareServiceClients();

corvel::api::RefreshFunc Refresh(bool succeeds);

// Endpoints laid out as the production ones (a region label in each host), so
// the endpoint rules run on the input's API endpoint; the generator never pauses.
corvel::api::ClientSettings Settings();

}  // namespace corvel::fuzz
