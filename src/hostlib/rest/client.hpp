// Client: sends a Request, decodes a JSON success reply into one record and a
// JSON error reply into another, and turns any other error reply into an error.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "hostlib/common/error.hpp"
#include "hostlib/http/transport.hpp"
#include "hostlib/rest/request.hpp"

namespace vantle::rest {

// Where a reply body goes: nowhere (the default), into a record, or into bytes.
class Target {
 public:
  // Fills a record from one JSON value; a value that does not fit the record is an error.
  using Decoder = std::function<Status(const nlohmann::ordered_json& value)>;

  Target() = default;
  static Target Record(Decoder decode);
  static Target Bytes(std::string& sink);

  bool given() const { return decode_ != nullptr || sink_ != nullptr; }
  const Decoder& decoder() const { return decode_; }
  std::string* sink() const { return sink_; }

 private:
  Decoder decode_;
  std::string* sink_ = nullptr;
};

// An error reply that is not the caller's error record.
struct ErrorResponse {
  std::int64_t StatusCode = 0;
  std::string Message;  // the reply body as text

  std::string Text() const;  // "Error response from server. Status code: ...; message: ..."
  Error ToError() const;
};

// A success reply without a body, where a record was to be filled.
Error ErrEmptyResponseBody();

struct Reply {
  std::optional<http::Response> response;  // absent when the request could not be built or sent
  std::optional<Error> error;
};

struct Client {
  http::Transport* HTTPClient = nullptr;  // none sends with http::DefaultTransport()
  HeaderMap DefaultHeader;                // added to every request that lacks the header

  // Sends `r`. A success reply goes to `respV`; an error reply whose non-empty body
  // decodes into `errV` is no error (the caller inspects `errV`), any other error
  // reply is an ErrorResponse.
  Reply Do(Request& r, const Target& respV = {}, const Target& errV = {}) const;
};

}  // namespace vantle::rest
