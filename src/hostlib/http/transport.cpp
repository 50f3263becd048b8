/*
 * Finds and replaces header fields without regard to case, gives transports a default way to feed
 * a sink, and holds the run's shared transport. SendToSink is built on the virtual Send, so a
 * transport that implements only Send serves sinks too.
 */
#include "hostlib/http/transport.hpp"

#include "hostlib/common/ascii_case.hpp"

#include <algorithm>

namespace vantle::http {

std::string HeaderValue(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (EqualFold(key, name)) return value;
  }
  return "";
}

void SetHeader(Headers& headers, std::string_view name, std::string value) {
  const auto first = std::ranges::find_if(headers, [&](const auto& field) { return EqualFold(field.first, name); });
  if (first == headers.end()) {
    headers.emplace_back(std::string(name), std::move(value));
    return;
  }
  // The name is replaced as well, so the field takes the caller's spelling.
  first->first = std::string(name);
  first->second = std::move(value);
  // Later fields of the same name go; the first keeps its place in the order.
  auto later = std::remove_if(std::next(first), headers.end(),
                              [&](const auto& field) { return EqualFold(field.first, name); });
  headers.erase(later, headers.end());
}

Result<Response> Transport::SendToSink(const Request& request, const BodySink& sink) {
  auto response = Send(request);
  if (!response) return response;
  // Moved out before the sink runs, so both the head it sees and the response returned have an
  // empty body.
  std::string body = std::move(response->body);
  response->body.clear();
  // An empty body makes no call to the sink.
  if (!body.empty()) {
    if (auto taken = sink(*response, body); !taken) return std::unexpected(taken.error());
  }
  return response;
}

Transport& DefaultTransport() {
  // The language runs this initialisation once, even when several threads arrive together.
  static const std::unique_ptr<Transport> transport = NewCurlTransport();
  return *transport;
}

}  // namespace vantle::http
