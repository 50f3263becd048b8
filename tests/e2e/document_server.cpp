/*
 * Serves a fixed set of documents over HTTP from a background thread that starts in the
 * constructor and ends in the destructor. `port_` is set before the thread starts, and URL()
 * builds on it.
 */
#include "e2e/document_server.hpp"

namespace corvel::e2e {

DocumentServer::DocumentServer(const std::vector<PublishedDocument>& documents) {
  for (const PublishedDocument& document : documents) {
    // The handler holds its own copy, since it outlives the caller's list, which may be a
    // temporary.
    server_.Get(document.path, [document](const httplib::Request&, httplib::Response& response) {
      response.set_content(document.content, document.contentType);
    });
  }
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return;  // URL() then names a port nobody listens on
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::yield();
}

DocumentServer::~DocumentServer() {
  // stop() makes the listening thread return; join() would otherwise block.
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string DocumentServer::URL(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace corvel::e2e
