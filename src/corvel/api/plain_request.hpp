// The existence checks that bypass the token wrapper: a plain GET without any
// Authorization header, for documents that anyone may read.
#pragma once

#include <string>

#include "hostlib/http/transport.hpp"

namespace corvel::api {

// True when a GET of `url` gets an answer with status 200.
bool AnswersOK(vantle::http::Transport& transport, const std::string& url);

}  // namespace corvel::api
