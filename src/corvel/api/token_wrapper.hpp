// Authenticated requests: every request to the developer service and the Cloud
// Foundry API carries the user's token, and one 401 or 403 answer refreshes the
// token and repeats the request once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostlib/common/error.hpp"
#include "hostlib/http/transport.hpp"

namespace corvel::api {

// Obtains a new Authorization header value ("<scheme> <token>").
using RefreshFunc = std::function<vantle::Result<std::string>()>;

// Fills the caller's record from a response body; an error means it did not decode.
using ResponseDecoder = std::function<vantle::Status(std::string_view body)>;

// Extra header fields set on a request.
using ExtraHeaders = std::map<std::string, std::string>;

// A file sent as the one part "file" of a multipart form.
struct RequestFile {
  std::string Content;  // the file's bytes
  std::string Path;     // the file name announced, as the user typed it
};

// The body of a POST: nothing, a record already written as JSON (sent with
// Content-Type application/json), or a text sent as it is. A text is not copied
// (a document may be large): it must outlive the call it is passed to.
class RequestData {
 public:
  enum class Kind { None, Record, Text };

  static RequestData None() { return RequestData(Kind::None, {}, {}); }
  static RequestData Record(std::string json) { return RequestData(Kind::Record, std::move(json), {}); }
  static RequestData Text(std::string_view text) { return RequestData(Kind::Text, {}, text); }

  Kind kind() const { return kind_; }
  std::string_view content() const { return kind_ == Kind::Text ? text_ : std::string_view(record_); }

 private:
  RequestData(Kind kind, std::string record, std::string_view text)
      : kind_(kind), record_(std::move(record)), text_(text) {}
  Kind kind_;
  std::string record_;
  std::string_view text_;
};

// What one operation returns: the response when one arrived, its body, and the
// errors met (a transport failure, a failed refresh, a body that did not decode).
struct RequestResult {
  std::optional<vantle::http::Response> response;  // status and headers; its body has moved to `body`
  std::string body;
  std::vector<std::string> errors;
  // No response because a limit ended the request, its own or the token
  // refresh's: no connection or no byte in time, or an answer too large.
  bool limitReached = false;
  // No response because the request was refused and the token refresh that
  // should have renewed it failed: `errors` says so.
  bool refreshFailed = false;
};

// The result of a request that got no response, the transport's `error`.
RequestResult NoResponse(const vantle::Error& error);

// One request through the wrapper.
struct ServiceRequest {
  std::string method = "GET";
  std::string url;
  // key=value texts appended to the URL, each value percent-encoded when sent.
  std::vector<std::string> query = {};
  ExtraHeaders headers = {};
  RequestData data = RequestData::None();
  // The body as a multipart form holding only the part "file". The file's
  // content becomes the body: a file moved in is not copied.
  std::optional<RequestFile> file = {};
  // Fills the caller's record from the answer handed back, when given.
  ResponseDecoder decoder = nullptr;
  // When given, the body goes here as it arrives (an archive need not fit in
  // memory) and the result's body stays empty. The sink sees the body of a
  // refused first attempt too, with that answer's status. A pending interrupt
  // ends the transfer (http::Request::stopOnInterrupt), so that the caller can
  // remove what the sink wrote.
  vantle::http::BodySink sink = nullptr;
};

class TokenWrapper {
 public:
  virtual ~TokenWrapper() = default;

  // Sends `request` with the user's token set last, so that no header of the
  // request can replace it; a refused token is refreshed and the request sent
  // once more.
  virtual RequestResult Send(ServiceRequest request) = 0;
};

// `token` is the complete Authorization value; `refreshFunc` is called on a 401
// or 403 answer to a request's first attempt, once for all the requests in
// flight that were refused with the same token; they all share its outcome,
// what it threw included. A wrapper may be used by several threads at once.
std::unique_ptr<TokenWrapper> NewTokenWrapper(vantle::http::Transport& transport, std::string token,
                                              RefreshFunc refreshFunc);

// One command's clients hold the same user token, so one expiry needs one
// refresh: the first client refused with the token refreshes it, and a client
// refused with a token that another client has replaced since takes the
// replacement instead of spending the refresh token again. Clients refused
// while a refresh runs wait for it and share its outcome, a failure or what it
// threw included; a client refused later tries a refresh of its own. Refreshes
// take turns, each starting from the token pair the previous one stored.
class SharedRefresh {
 public:
  explicit SharedRefresh(RefreshFunc refresh);
  // The refresh for one more client; it may be called from several threads.
  RefreshFunc ForClient() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The error text a failed refresh leaves in the result.
inline constexpr std::string_view kTokenRefreshFailed = "Token failed to refresh";

}  // namespace corvel::api
