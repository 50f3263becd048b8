// corvel-devservice as a library: binds the plain listener (and, given a
// certificate, the HTTPS one) on the loopback address and serves the fixture
// from background threads until stopped. Tests start it in-process on port 0.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <httplib.h>

#include "download_faults.hpp"
#include "fixture.hpp"
#include "hostlib/common/error.hpp"
#include "service.hpp"
#include "stall_rules.hpp"

namespace corvel::devservice {

struct TlsSettings {
  std::string certificateFile;  // PEM
  std::string privateKeyFile;   // PEM
  // -1: the plain port + 1 (or any free port when the plain one was 0); 0: any free port.
  int port = -1;
};

struct ServerSettings {
  std::string bindAddress = "127.0.0.1";
  int port = 0;  // 0: any free port
  std::optional<TlsSettings> tls;
  std::string logFile;  // empty: no request log
  int latencyMs = 0;     // delay before every answer, to stand for a network
};

class Server {
 public:
  static vantle::Result<std::unique_ptr<Server>> Start(Fixture fixture, const ServerSettings& settings);

  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int Port() const { return port_; }
  int TlsPort() const { return tlsPort_; }  // 0 without HTTPS

  // Answers a test holds back until it lets them go (answer_hold.hpp).
  AnswerHold& Answers() { return service_->Answers(); }
  // Requests to leave unanswered or to answer slowly; rules may be added while
  // the server runs (stall_rules.hpp).
  StallRules& Stalls() { return stalls_; }
  // Faults for the SDK downloads to come (download_faults.hpp).
  DownloadFaults& downloadFaults() { return downloadFaults_; }

  // Lets held answers go, stops both listeners and waits for their threads;
  // safe to call twice.
  void Stop();

 private:
  Server() = default;

  StallRules stalls_;  // before the listeners: their workers use it to the end
  std::unique_ptr<Service> service_;
  DownloadFaults downloadFaults_;
  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<httplib::SSLServer> https_;
  std::thread httpThread_;
  std::thread httpsThread_;
  int port_ = 0;
  int tlsPort_ = 0;
};

}  // namespace corvel::devservice
