// Base64 in the two alphabets of RFC 4648: standard (Basic authorisation) and
// URL-safe (JSON Web Token payloads).
#pragma once

#include <string>
#include <string_view>

#include "hostlib/common/error.hpp"

namespace vantle::base64 {

std::string StdEncode(std::string_view bytes);
// Strict decoding: padding as RFC 4648 writes it, no white space.
Result<std::string> StdDecode(std::string_view text);
Result<std::string> URLDecode(std::string_view text);

}  // namespace vantle::base64
