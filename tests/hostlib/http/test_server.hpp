// In-process HTTP(S) servers for the transport, REST and token tests: a
// cpp-httplib server on a free loopback port, serving on its own thread, and a
// self-signed certificate made with the openssl tool for the TLS tests.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace corvel::testing {

class TestServer {
 public:
  explicit TestServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
      : server_(std::move(server)) {}
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;
  ~TestServer() {
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }

  httplib::Server* operator->() { return server_.get(); }

  // Binds to a free port on 127.0.0.1 and serves until destruction.
  void Start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server: no free port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only takes effect once the accept loop runs.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" or, with another host name, "http://<host>:<port>".
  std::string URL(const std::string& host = "127.0.0.1", const std::string& scheme = "http") const {
    return scheme + "://" + host + ":" + std::to_string(port_);
  }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

// What a server saw, written by the server thread and read by the test.
struct SeenRequest {
  std::string method;
  std::string path;
  std::string query;  // the parameters, re-encoded by nobody: the raw target after "?"
  httplib::Headers headers;
  std::string body;
  int remotePort = 0;
};

class RequestLog {
 public:
  void Add(const httplib::Request& request, std::string body) {
    std::lock_guard lock(mutex_);
    SeenRequest seen{request.method, request.path, "", request.headers, std::move(body), request.remote_port};
    if (const auto q = request.target.find('?'); q != std::string::npos) seen.query = request.target.substr(q + 1);
    seen_.push_back(std::move(seen));
  }
  void Add(const httplib::Request& request) { Add(request, request.body); }
  std::vector<SeenRequest> All() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  SeenRequest Last() const {
    std::lock_guard lock(mutex_);
    return seen_.empty() ? SeenRequest{} : seen_.back();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<SeenRequest> seen_;
};

// A header as the server saw it, or "<absent>".
inline std::string SeenHeader(const SeenRequest& request, const std::string& name) {
  const auto it = request.headers.find(name);
  return it == request.headers.end() ? "<absent>" : it->second;
}

struct Certificate {
  std::string certFile;
  std::string keyFile;
};

// A self-signed certificate for localhost, iam.localhost and 127.0.0.1 in `dir`.
inline Certificate MakeSelfSignedCertificate(const std::filesystem::path& dir) {
  Certificate made{(dir / "cert.pem").string(), (dir / "key.pem").string()};
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=localhost"
      " -addext subjectAltName=DNS:localhost,DNS:iam.localhost,IP:127.0.0.1"
      " -keyout '" + made.keyFile + "' -out '" + made.certFile + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
  return made;
}

}  // namespace corvel::testing
