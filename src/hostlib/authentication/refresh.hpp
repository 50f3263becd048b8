// Token refresh as the plugin context asks for it: one call per token kind, with
// a fresh REST client over the shared HTTP transport.
#pragma once

#include <string>

#include "hostlib/common/error.hpp"
#include "hostlib/configuration/read_writer.hpp"

namespace vantle::authentication {

// Refreshes the IAM (resp. UAA) tokens stored in `config` and returns the stored
// access token afterwards ("<type> <token>"), or the repository's error unchanged.
// `clientSecret` is the host CLI's IAM client secret.
Result<std::string> RefreshIAMToken(configuration::ReadWriter& config, const std::string& clientSecret);
Result<std::string> RefreshUAAToken(configuration::ReadWriter& config);

}  // namespace vantle::authentication
