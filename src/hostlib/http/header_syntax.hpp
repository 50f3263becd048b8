// What may stand in a request's method and header fields, and how the header
// lines of a response become fields. Both the transport and the REST layer
// check requests with these, so a request one of them refuses the other does too.
#pragma once

#include <string_view>

#include "hostlib/http/transport.hpp"

namespace vantle::http {

// A byte of an HTTP token: letters, digits and !#$%&'*+-.^_`|~ (ASCII only).
bool IsTokenByte(unsigned char c);
// A non-empty run of token bytes: what a method or a header name must be.
bool IsToken(std::string_view text);
// A header value holds no control characters (a line break would start a
// header or a request of its own); horizontal tab is the one allowed.
bool IsValidHeaderValue(std::string_view value);

// Adds one header line of a response, as libcurl hands them over, to `fields`.
// A status line (of a redirect, an interim 1xx or the final answer) starts the
// list afresh, so the fields of the last response are the ones kept; a line
// that starts with a space or tab continues the field before it.
void AddResponseHeaderLine(Headers& fields, std::string_view line);

}  // namespace vantle::http
