/*
 * Builds the typed errors for a token server's error reply: each message goes through the
 * translator, and the ErrorKind lets callers tell the two cases apart without reading the text.
 */
#include "hostlib/authentication/token_errors.hpp"

#include "hostlib/i18n/translate.hpp"

namespace vantle::authentication {

Error InvalidTokenError(const std::string& description) {
  // Only the prefix is translated; the description follows as given.
  return Error(i18n::T("Invalid token: ") + description, ErrorKind::InvalidToken);
}

Error ServerError(std::int64_t statusCode, const std::string& errorCode, const std::string& description) {
  return Error(i18n::T("Remote server error. Status code: {{.StatusCode}}, error code: {{.ErrorCode}}, message: {{.Message}}",
                       {{"StatusCode", std::to_string(statusCode)}, {"ErrorCode", errorCode}, {"Message", description}}),
               ErrorKind::Server);
}

}  // namespace vantle::authentication
