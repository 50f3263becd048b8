// Requests that bypass the token wrapper: a plain GET without any Authorization
// header, for documents that anyone may read and for hosts other than the
// service's own.
#pragma once

#include <string>

#include "corvel/api/token_wrapper.hpp"
#include "hostlib/http/transport.hpp"

namespace corvel::api {

// True when a GET of `url` gets an answer with status 200.
bool AnswersOK(vantle::http::Transport& transport, const std::string& url);

// A GET of `url` without the user's token. The result has the answer and its
// body, or the transport's reason in `errors` when none came.
RequestResult GetWithoutToken(vantle::http::Transport& transport, const std::string& url);

}  // namespace corvel::api
