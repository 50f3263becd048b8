// The IAM token server's base URL, derived from the Cloud Foundry API endpoint.
#pragma once

#include <string>
#include <string_view>

namespace vantle::authentication {

// The endpoint with its first host label replaced by "iam" and the scheme forced
// to https ("https://api.eu.example" -> "https://iam.eu.example"); "" when the
// endpoint is empty or the result is no URL.
std::string IAMTokenEndpoint(std::string_view apiEndpoint);

}  // namespace vantle::authentication
