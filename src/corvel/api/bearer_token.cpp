/*
 * Applies one spelling of the scheme word both to the token a client starts with and to those its
 * refresh returns.
 */
#include "corvel/api/bearer_token.hpp"

#include <utility>

namespace corvel::api {

std::string BearerForm(std::string_view token) {
  std::string result(token);
  // Overwrites a single letter: "bearer abc" becomes "Bearer abc", while "Bearer abc" has no match
  // and stays.
  if (const auto at = result.find("bearer"); at != std::string::npos) result[at] = 'B';
  return result;
}

vantle::Result<std::string> RefreshBearerToken(const RefreshFunc& refresh) {
  // Calling an empty std::function would throw, so a missing refresh becomes an ordinary error.
  if (!refresh) return vantle::Fail("no token refresh available");
  auto token = refresh();
  if (!token) return token;
  return BearerForm(*token);
}

std::unique_ptr<TokenWrapper> NewBearerTokenWrapper(vantle::http::Transport& transport, std::string_view token,
                                                    RefreshFunc refresh) {
  return NewTokenWrapper(transport, BearerForm(token),
                         [refresh = std::move(refresh)] { return RefreshBearerToken(refresh); });
}

}  // namespace corvel::api
