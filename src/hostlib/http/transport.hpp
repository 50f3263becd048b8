// The one HTTP transport of the program: a request goes out whole, the status,
// headers and whole body come back. libcurl serves it; tests and the REST client
// see only this interface.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostlib/common/error.hpp"

namespace vantle::http {

// Header fields in the order they are sent; a name may repeat.
using Headers = std::vector<std::pair<std::string, std::string>>;

// The first value of header `name` (compared without regard to case), or "".
std::string HeaderValue(const Headers& headers, std::string_view name);
// Replaces every field named `name` (any case) by one field with `value`.
void SetHeader(Headers& headers, std::string_view name, std::string value);

struct Request {
  std::string method = "GET";
  std::string url;  // complete, query included
  Headers headers;
  std::string body;  // sent as is; empty sends no body
};

struct Response {
  long status = 0;
  Headers headers;
  std::string body;
  std::string effectiveURL;  // after redirects
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Sends `request`. An error means no response arrived (connection, name, TLS,
  // malformed URL); any HTTP status is a response.
  virtual Result<Response> Send(const Request& request) = 0;
};

struct TransportOptions {
  // Extra certificate authority file, for tests against a local TLS server. The
  // system's authorities and peer verification stay in force.
  std::string caFile;
};

// A libcurl transport: TLS verified, redirects followed (at most 10) without ever
// carrying Authorization to another host, one connection cache for all requests.
// The system's libcurl is loaded when the first request is sent; without it
// every request fails with a message naming the library and its package.
std::unique_ptr<Transport> NewCurlTransport(const TransportOptions& options = {});

// The transport shared by the whole run, created on first use.
Transport& DefaultTransport();

}  // namespace vantle::http
