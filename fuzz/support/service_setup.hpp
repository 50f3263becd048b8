// What the service-client harnesses share: the plugin's English texts with colour
// on (so the message paths that colour values run too), no standard output, and
// a token refresh that succeeds or fails as the input says.
#pragma once

#include <string>

#include "corvel/api/token_wrapper.hpp"

namespace corvel::fuzz {

// Once per process, before the first input.
void PrepareServiceClients();

corvel::api::RefreshFunc Refresh(bool succeeds);

}  // namespace corvel::fuzz
