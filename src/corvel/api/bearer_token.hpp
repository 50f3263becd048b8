// The token form the developer service expects: the scheme word written
// "Bearer", whatever case the host stored it in.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "corvel/api/token_wrapper.hpp"
#include "hostlib/common/error.hpp"

namespace corvel::api {

// The first "bearer" of the text, if any, becomes "Bearer"; nothing else changes.
// The developer service's generator and validator both take the token so.
std::string BearerForm(std::string_view token);

// A fresh token from `refresh`, in the form the services expect; fails when the
// client was made without a way to refresh or the refresh failed.
vantle::Result<std::string> RefreshBearerToken(const RefreshFunc& refresh);

// The token wrapper of a developer service client: `token` and every
// refreshed one sent in that form.
std::unique_ptr<TokenWrapper> NewBearerTokenWrapper(vantle::http::Transport& transport, std::string_view token,
                                                    RefreshFunc refresh);

}  // namespace corvel::api
