// Requests that bypass the token wrapper: a plain GET without any Authorization
// header, for documents that anyone may read and for hosts other than the
// service's own.
#pragma once

#include <string>

#include "corvel/api/token_wrapper.hpp"
#include "hostlib/http/transport.hpp"

namespace corvel::api {

// True when a GET of `url` gets an answer with status 200. The transfer ends
// as soon as the status is known: none of the body is read or kept.
bool AnswersOK(vantle::http::Transport& transport, const std::string& url);

// A GET of `url` without the user's token. The result has the answer and its
// body, or the transport's reason in `errors` when none came.
// With a `sink`, the body goes there as it arrives instead of into the result,
// and a pending interrupt ends the transfer.
RequestResult GetWithoutToken(vantle::http::Transport& transport, const std::string& url,
                              const vantle::http::BodySink& sink = nullptr);

}  // namespace corvel::api
