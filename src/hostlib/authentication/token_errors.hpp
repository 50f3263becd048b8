// The two errors a token server's error reply becomes: the refresh token is no
// good (InvalidToken), or the server reported another failure (Server).
#pragma once

#include <cstdint>
#include <string>

#include "hostlib/common/error.hpp"

namespace vantle::authentication {

// "Invalid token: " (translated) followed by the description.
Error InvalidTokenError(const std::string& description);

// "Remote server error. Status code: ..., error code: ..., message: ..." (translated).
Error ServerError(std::int64_t statusCode, const std::string& errorCode, const std::string& description);

}  // namespace vantle::authentication
