// A server on the user's own machine publishing OpenAPI documents: an
// in-process HTTP server on 127.0.0.1 and a free port.
#pragma once

#include <httplib.h>

#include <string>
#include <thread>
#include <vector>

namespace corvel::e2e {

struct PublishedDocument {
  std::string path;
  std::string content;
  std::string contentType;
};

class DocumentServer {
 public:
  explicit DocumentServer(const std::vector<PublishedDocument>& documents);
  ~DocumentServer();
  DocumentServer(const DocumentServer&) = delete;
  DocumentServer& operator=(const DocumentServer&) = delete;

  // "http://127.0.0.1:<port><path>".
  std::string URL(const std::string& path) const;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace corvel::e2e
