/*
 * Answers GET and HEAD on an application's host with the document the catalog holds for that host
 * and path, under the document's own content type; another method gets 405 and an unknown path
 * 404.
 */
#include "document_routes.hpp"

#include "hostlib/http/percent_decoding.hpp"

namespace corvel::devservice {

void HandleAppRoute(ServiceState& state, Exchange& exchange) {
  const std::string& method = exchange.request.method;
  if (method != "GET" && method != "HEAD") {
    return SendText(exchange.response, 405, "405 Method Not Allowed\n", "text/plain; charset=utf-8");
  }
  const std::string_view target = exchange.request.target;
  // The query is cut off before decoding, so an encoded %3F stays part of the path.
  const std::string path =
      vantle::http::PercentDecodeKeepingMalformed(target.substr(0, target.find('?')), vantle::http::PlusSign::Literal);
  const Document* document = state.documents.Find(exchange.host.hostName, path);
  if (document == nullptr) return SendText(exchange.response, 404, "404 Not Found\n", "text/plain; charset=utf-8");
  SendText(exchange.response, 200, document->text, document->contentType);
}

}  // namespace corvel::devservice
