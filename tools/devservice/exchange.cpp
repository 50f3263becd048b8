/*
 * Gathers what the routes need from one request: the host and its classification, and the query
 * and path segments, both taken from the raw target so that each part is split before it is
 * decoded. SendJson and SendText fill in the answer. An Exchange holds references to the request
 * and response, so it must not outlive them.
 */
#include "exchange.hpp"

#include "hostlib/http/percent_decoding.hpp"

namespace corvel::devservice {
namespace {

// Empty segments are dropped and decoding follows the split: "/a//b%2Fc/" gives "a" and "b/c", as
// an encoded slash does not separate segments.
std::vector<std::string> SplitSegments(std::string_view path) {
  std::vector<std::string> segments;
  while (!path.empty()) {
    if (path.front() == '/') {
      path.remove_prefix(1);
      continue;
    }
    const std::size_t slash = path.find('/');
    segments.push_back(
        vantle::http::PercentDecodeKeepingMalformed(path.substr(0, slash), vantle::http::PlusSign::Literal));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash);
  }
  return segments;
}

}  // namespace

Exchange::Exchange(const httplib::Request& req, httplib::Response& res, bool overTls, std::string defaultHost)
    : request(req), response(res), scheme(overTls ? "https" : "http") {
  hostHeader = req.get_header_value("Host");
  // A request without a Host header would otherwise leave Origin with an empty host.
  if (hostHeader.empty()) hostHeader = std::move(defaultHost);
  host = ClassifyHost(hostHeader);
  const std::string_view target = req.target;
  const std::size_t question = target.find('?');
  if (question != std::string_view::npos) query = ParseFormValues(target.substr(question + 1));
  segments = SplitSegments(target.substr(0, question));
}

std::string Exchange::Header(const char* name) const { return request.get_header_value(name); }

std::string Exchange::Origin() const { return scheme + "://" + hostHeader; }

void SendJson(httplib::Response& response, int status, const Json& body) {
  response.status = status;
  response.set_content(DumpJson(body), "application/json");
}

void SendText(httplib::Response& response, int status, const std::string& body, const std::string& contentType) {
  response.status = status;
  response.set_content(body, contentType.c_str());
}

}  // namespace corvel::devservice
