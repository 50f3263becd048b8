// Build settings of the stand-in: the port corvel-local talks to and the IAM
// client secret the host CLI presents.
#pragma once

#include <string_view>

namespace corvel::devservice {

inline constexpr int kDefaultPort = CORVEL_DEVSERVICE_DEFAULT_PORT;
inline constexpr std::string_view kDefaultIamClientSecret = CORVEL_DEVSERVICE_IAM_CLIENT_SECRET;

}  // namespace corvel::devservice
