// The client factory commands use when none is given: the real clients over the
// program-wide HTTP transport.
#pragma once

#include "corvel/api/client_factory.hpp"

namespace corvel::commands {

api::ClientFactory& DefaultClientFactory();

}  // namespace corvel::commands
