// What a stored access token says about its holder, decoded from the token's
// payload on each request and never stored.
#pragma once

#include <string>

#include "hostlib/configuration/records.hpp"

namespace vantle::configuration {

// Both take the stored value ("<type> <token>") and give an all-empty record
// when it cannot be decoded; they never fail.
IAMTokenInfo NewIAMTokenInfo(const std::string& token);
UAATokenInfo NewUAATokenInfo(const std::string& token);

}  // namespace vantle::configuration
