// The one HTTP transport of the program: a request goes out whole; the status,
// headers and body come back, the body whole or piece by piece to a sink.
// libcurl serves it; tests and the REST client see only this interface.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostlib/common/error.hpp"
#include "hostlib/http/request_limits.hpp"

namespace vantle::http {

// Header fields in the order they are sent; a name may repeat.
using Headers = std::vector<std::pair<std::string, std::string>>;

// The first value of header `name` (compared without regard to case), or "".
std::string HeaderValue(const Headers& headers, std::string_view name);
// Replaces every field named `name` (any case) by one field with `value`.
void SetHeader(Headers& headers, std::string_view name, std::string value);

struct Response {
  long status = 0;
  Headers headers;
  std::string body;  // empty when the body went to a sink
  std::string effectiveURL;  // after redirects
};

// Takes a response body piece by piece as it arrives, so that a large or endless
// body need not sit in memory. `head` holds the status and header fields of the
// answer the piece belongs to. An error stops the transfer at once, and Send
// returns that error; so does an exception, which Send throws again on the
// sending thread. The sink may run on a thread of the transport's own: it must
// not send requests itself.
using BodySink = std::function<Status(const Response& head, std::string_view piece)>;

struct Request {
  std::string method = "GET";
  std::string url;  // complete, query included
  Headers headers;
  std::string body;  // sent as is; empty sends no body
  // Redirects are followed unless this is false; then a 3xx answer is the
  // response, and its Location field says where it pointed.
  bool followRedirects = true;
  // Ends the transfer with an error as soon as an interrupt is pending
  // (hostlib/platform/interrupt_hold.hpp), so that a download can remove what it
  // wrote before the process ends, instead of running on to its end.
  bool stopOnInterrupt = false;
};

// Requests a transport has on the wire at once unless its options say otherwise.
inline constexpr int kRequestsAtOnce = 8;

class Transport {
 public:
  virtual ~Transport() = default;
  // How many requests this transport has on the wire at once; more sent at the
  // same time wait their turn. Work that fans requests out over threads needs
  // no more threads than this: the others would only wait.
  virtual int RequestsAtOnce() const { return kRequestsAtOnce; }
  // Sends `request` and waits for its answer. An error means no response arrived
  // (connection, name, TLS, malformed URL), the body sink stopped the transfer,
  // or a limit ended it (ErrorKind::LimitReached: no connection or no byte in
  // time, or a gathered body past its bound); any HTTP status is a response.
  // Several threads may send at once.
  virtual Result<Response> Send(const Request& request) = 0;
  // The same, with the body handed to `sink` as it arrives instead of gathered
  // in Response::body. This default gathers it with Send and hands it over in
  // one piece; the libcurl transport streams it.
  virtual Result<Response> SendToSink(const Request& request, const BodySink& sink);
};

struct TransportOptions {
  // Extra certificate authority file, for tests against a local TLS server. The
  // system's authorities and peer verification stay in force.
  std::string caFile;
  // Requests on the wire at once; the others wait their turn in the order sent.
  int maxInFlight = kRequestsAtOnce;
  // None: the run's limits (RunTimeLimits), read as each request starts.
  std::optional<TimeLimits> timeLimits = std::nullopt;
  // The largest body Send gathers; SendToSink hands bodies on unbounded.
  std::size_t maxHeldBodyBytes = kMaxHeldBodyBytes;
};

// A libcurl transport: TLS verified, redirects followed (at most 10) without ever
// carrying Authorization to another host. One thread runs every transfer of the
// transport, so they share one connection cache and one certificate store,
// built once per run. The system's libcurl is loaded when the first transport
// is made; without it every request fails with a message naming the library and
// its package.
std::unique_ptr<Transport> NewCurlTransport(const TransportOptions& options = {});

// The transport shared by the whole run, created on first use; it keeps the
// run's time limits.
Transport& DefaultTransport();

}  // namespace vantle::http
