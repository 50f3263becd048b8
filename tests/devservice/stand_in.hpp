// Test helpers: the stand-in started in-process from a fixture text, and
// plain requests to it with the Host header of a chosen service.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "json_text.hpp"
#include "server.hpp"

namespace corvel::devservice::testing {

struct Answer {
  int status = 0;  // 0: no answer
  std::string body;
  std::string contentType;

  Json JsonBody() const;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

class StandIn {
 public:
  // Starts the server on port 0 from `fixtureJson`; fails the test on error.
  explicit StandIn(const std::string& fixtureJson, ServerSettings settings = {});

  int Port() const { return server_->Port(); }
  int TlsPort() const { return server_->TlsPort(); }

  // `host` is a name such as "cf.ng.localhost"; the port is added.
  Answer Send(const std::string& method, const std::string& host, const std::string& target,
              const HeaderList& headers = {}, const std::string& body = {}, const std::string& contentType = {});
  Answer Upload(const std::string& host, const std::string& target, const std::string& fileName,
                const std::string& content, const HeaderList& headers = {});
  // Over the HTTPS listener, without verifying the certificate.
  Answer SendTls(const std::string& method, const std::string& host, const std::string& target,
                 const HeaderList& headers = {}, const std::string& body = {}, const std::string& contentType = {});

 private:
  std::unique_ptr<Server> server_;
};

HeaderList Bearer(const std::string& token);

// Names and contents of the files in a zip archive held in memory.
std::vector<std::pair<std::string, std::string>> UnzipEntries(const std::string& archive);

}  // namespace corvel::devservice::testing
