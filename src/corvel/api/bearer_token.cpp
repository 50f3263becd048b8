#include "corvel/api/bearer_token.hpp"

namespace corvel::api {

std::string cleanTokenForCorvel(std::string_view token) {
  std::string result(token);
  if (const auto at = result.find("bearer"); at != std::string::npos) result[at] = 'B';
  return result;
}

std::string cleanTokenForOpenAPIValidator(std::string_view token) { return cleanTokenForCorvel(token); }

vantle::Result<std::string> RefreshBearerToken(const RefreshFunc& refresh) {
  if (!refresh) return vantle::Fail("no token refresh available");
  auto token = refresh();
  if (!token) return token;
  return cleanTokenForCorvel(*token);
}

}  // namespace corvel::api
