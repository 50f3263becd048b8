/*
 * Sends a built request and sorts the outcome into a Reply. Do fills in missing headers, sends
 * through the chosen transport and then branches on the status: outside 200 to 299 the body is
 * offered to the error target, otherwise to the success target. A Target holds either a decoder or
 * a pointer to a string, and Fill picks between them. A Reply can carry both a response and an
 * error, for instance when a success body does not decode.
 */
#include "hostlib/rest/client.hpp"

#include <algorithm>
#include <sstream>

#include "hostlib/common/format.hpp"
#include "hostlib/common/json_reader.hpp"

namespace vantle::rest {
namespace {

// Empty text counts as blank too, since all_of holds for an empty range.
bool IsBlank(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The first JSON value of `body`; whatever follows it is not looked at.
Result<nlohmann::ordered_json> FirstValue(const std::string& body) {
  // The stream extraction below runs only when parsing the whole body fails, and it stops after
  // one value: from {"a":1} followed by stray text it still yields {"a":1}.
  auto whole = json::Parse(body);
  if (whole) return whole;
  std::istringstream in(body);
  nlohmann::ordered_json value;
  try {
    in >> value;
    return value;
  } catch (const nlohmann::json::exception&) {
    // Neither way gave a value, so the caller gets the error of the first parse.
    return whole;
  }
}

Status Fill(const Target& target, const nlohmann::ordered_json& value, const std::string& body) {
  // A byte target takes the body as received, not a re-encoding of the parsed value.
  if (target.sink()) {
    *target.sink() = body;
    return {};
  }
  return target.decoder()(value);
}

// The caller's error record takes the body when the body is one JSON value that fits it.
bool DecodesInto(const Target& errV, const std::string& body) {
  if (body.empty() || !errV.given()) return false;
  // There is no fallback to a leading value as in FirstValue, so a body that does not parse as a
  // whole ends up in an ErrorResponse with its full text.
  auto value = json::Parse(body);
  return value && Fill(errV, *value, body).has_value();
}

}  // namespace

Target Target::Record(Decoder decode) {
  Target target;
  target.decode_ = std::move(decode);
  return target;
}

Target Target::Bytes(std::string& sink) {
  Target target;
  // Only the address is kept, so the string has to outlive the target.
  target.sink_ = &sink;
  return target;
}

std::string ErrorResponse::Text() const {
  return fmt::Sprintf("Error response from server. Status code: %v; message: %v", StatusCode, Message);
}

Error ErrorResponse::ToError() const { return Error(Text()); }

Error ErrEmptyResponseBody() { return Error("empty response body", ErrorKind::Decode); }

Reply Client::Do(Request& r, const Target& respV, const Target& errV) const {
  auto built = r.Build();
  if (!built) return Reply{std::nullopt, built.error()};
  http::Request& request = *built;

  for (const auto& [name, values] : DefaultHeader) {
    if (!http::HeaderValue(request.headers, name).empty()) continue;
    for (const auto& value : values) request.headers.emplace_back(CanonicalHeaderKey(name), value);
  }
  if (http::HeaderValue(request.headers, "Accept").empty()) http::SetHeader(request.headers, "Accept", "application/json");
  if (http::HeaderValue(request.headers, "Content-Type").empty()) {
    http::SetHeader(request.headers, "Content-Type", "application/json");
  }
  // Header fields go out sorted by name, each name's values in the order added.
  std::ranges::stable_sort(request.headers, {}, [](const auto& field) -> const std::string& { return field.first; });

  http::Transport& transport = HTTPClient ? *HTTPClient : http::DefaultTransport();
  auto sent = transport.Send(request);
  if (!sent) return Reply{std::nullopt, sent.error()};
  Reply reply{std::move(*sent), std::nullopt};
  const http::Response& response = *reply.response;

  if (response.status < 200 || response.status > 299) {
    // When the record is filled, reply.error stays unset; the caller has to look at the status or
    // the record to notice the failure.
    if (!DecodesInto(errV, response.body)) {
      reply.error = ErrorResponse{response.status, response.body}.ToError();
    }
    return reply;
  }
  if (!respV.given()) return reply;
  // Bytes are served before the blank check, so an empty body is a valid result for them but an
  // error for a record.
  if (respV.sink()) {
    *respV.sink() = response.body;
    return reply;
  }
  if (IsBlank(response.body)) {
    reply.error = ErrEmptyResponseBody();
    return reply;
  }
  auto value = FirstValue(response.body);
  if (!value) {
    reply.error = value.error();
    return reply;
  }
  if (auto filled = Fill(respV, *value, response.body); !filled) reply.error = filled.error();
  return reply;
}

}  // namespace vantle::rest
