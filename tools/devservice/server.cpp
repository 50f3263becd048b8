#include "server.hpp"

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace corvel::devservice {
namespace {

// Large enough for any real OpenAPI document, small enough to keep a runaway
// client from exhausting memory.
constexpr std::size_t kMaxPayload = 64u * 1024u * 1024u;

// Connections served at once. A client that keeps several connections open to
// each host holds a worker per connection, and with --latency every answer
// holds one for that long.
constexpr std::size_t kWorkers = 64;

// How long a connection may go without a request, its first one included
// (cpp-httplib has one timeout for both). A client may open a connection and use
// it only later: corvel runs all its transfers on one thread, and under
// emulation building its certificate store for its first TLS connection holds
// that thread for seconds while its other new connections wait. The services
// corvel talks to give a connection far longer than the one second this was,
// which closed such connections under corvel ("Empty reply from server").
// Stop does not wait for the timeout: it ends the connections (Server::Stop).
constexpr time_t kKeepAliveSeconds = 30;

// Connections waiting to be accepted. cpp-httplib listens with a backlog of 5,
// fixed when the library was built: a client that opens a few connections at
// once (corvel opens up to 8) overflows it, and a SYN dropped that way is sent
// again only after a second.
constexpr int kListenBacklog = 512;

void Configure(httplib::Server& listener, Service& service, StallRules& stalls, DownloadFaults& faults, bool overTls,
               int latencyMs) {
  const auto handler = [&service, &stalls, &faults, overTls, latencyMs](const httplib::Request& request,
                                                                        httplib::Response& response) {
    if (latencyMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(latencyMs));
    // A stalled request waits outside the service, which answers one at a time.
    stalls.Serve(request, response, [&] { service.Handle(request, response, overTls); });
    service.Answers().Pass(request.path);
    faults.Apply(request, response);
  };
  listener.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  // An answer goes out in two writes, headers then body; with Nagle's
  // algorithm the body waits for the client to acknowledge the headers, which
  // it delays by up to 40 ms. Accepted sockets take the option from the listener.
  listener.set_tcp_nodelay(true);
  listener.Get(".*", handler);
  listener.Post(".*", handler);
  listener.Put(".*", handler);
  listener.Patch(".*", handler);
  listener.Delete(".*", handler);
  listener.Options(".*", handler);
  // A request without Content-Length or Transfer-Encoding has an empty body,
  // but the listener would answer 400 to such a POST before any handler runs.
  listener.set_pre_routing_handler([handler](const httplib::Request& request, httplib::Response& response) {
    const bool bodyMethod = request.method == "POST" || request.method == "PUT" || request.method == "PATCH" ||
                            request.method == "DELETE";
    if (!bodyMethod || request.has_header("Content-Length") || request.has_header("Transfer-Encoding")) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    handler(request, response);
    return httplib::Server::HandlerResponse::Handled;
  });
  listener.set_payload_max_length(kMaxPayload);
  listener.set_keep_alive_timeout(kKeepAliveSeconds);
  // The same holds for the TLS handshake, which corvel starts only once its
  // certificate store is built.
  listener.set_read_timeout(kKeepAliveSeconds, 0);
  listener.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
    response.status = 500;
    response.set_content(R"({"message":"internal error of the stand-in service"})", "application/json");
  });
}

// listen_after_bind marks the listener running only once its thread is in
// the accept loop; a stop before that would be lost.
void WaitUntilRunning(const httplib::Server& listener) {
  for (int i = 0; i < 5000 && !listener.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A listener that was bound but will not serve still holds its socket, which
// only its accept loop closes: run the loop just long enough to stop it.
void Abandon(httplib::Server& listener) {
  std::thread loop([&listener] { listener.listen_after_bind(); });
  WaitUntilRunning(listener);
  listener.stop();
  loop.join();
}

vantle::Result<int> Bind(httplib::Server& listener, const std::string& address, int port, const char* what) {
  // The listener's socket is known only to the hook that sets its options.
  int listening = -1;
  listener.set_socket_options([&listening](socket_t made) {
    httplib::default_socket_options(made);
    listening = made;
  });
  int bound = port;
  if (port == 0) {
    bound = listener.bind_to_any_port(address);
  } else if (!listener.bind_to_port(address, port)) {
    bound = -1;
  }
  listener.set_socket_options(httplib::default_socket_options);
  const std::string where = address + (port == 0 ? std::string() : ":" + std::to_string(port));
  if (bound <= 0) return vantle::Fail(std::string("cannot listen for ") + what + " on " + where);
  // Listening again on a listening socket sets its backlog anew.
  if (listening < 0 || ::listen(listening, kListenBacklog) != 0) {
    Abandon(listener);
    return vantle::Fail(std::string("cannot listen for ") + what + " on " + where + " with a backlog of " +
                        std::to_string(kListenBacklog));
  }
  return bound;
}

// Ends the reading side of the connections that the listener on `port`
// accepted, so that the workers waiting on them for a next request end now
// rather than when the keep-alive timeout runs out: the listener's stop waits
// for its workers. An answer being written still goes out whole. They are the
// sockets of this process bound to that port that do not listen themselves (a
// client in this process connects from a port of its own).
void EndAcceptedConnections(int port) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    int fd = -1;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (const std::exception&) {
      continue;
    }
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int listening = 0;
    socklen_t size = sizeof listening;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening) {
      continue;
    }
    int bound = -1;
    if (address.ss_family == AF_INET) bound = ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) bound = ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    if (bound == port) ::shutdown(fd, SHUT_RD);
  }
}

}  // namespace

vantle::Result<std::unique_ptr<Server>> Server::Start(Fixture fixture, const ServerSettings& settings) {
  std::unique_ptr<RequestLog> log;
  if (!settings.logFile.empty()) {
    auto opened = RequestLog::Open(settings.logFile);
    if (!opened) return vantle::Fail(opened.error().message);
    log = std::move(*opened);
  }
  std::unique_ptr<Server> server(new Server());
  server->service_ = std::make_unique<Service>(std::move(fixture), std::move(log));
  server->http_ = std::make_unique<httplib::Server>();
  Configure(*server->http_, *server->service_, server->stalls_, server->downloadFaults_, false, settings.latencyMs);
  auto port = Bind(*server->http_, settings.bindAddress, settings.port, "HTTP");
  if (!port) return vantle::Fail(port.error().message);
  server->port_ = *port;
  if (settings.tls) {
    const TlsSettings& tls = *settings.tls;
    server->https_ = std::make_unique<httplib::SSLServer>(tls.certificateFile.c_str(), tls.privateKeyFile.c_str());
    if (!server->https_->is_valid()) {
      Abandon(*server->http_);
      return vantle::Fail("cannot use the certificate '" + tls.certificateFile + "' with the key '" +
                          tls.privateKeyFile + "'");
    }
    Configure(*server->https_, *server->service_, server->stalls_, server->downloadFaults_, true, settings.latencyMs);
    const int wanted = tls.port >= 0 ? tls.port : (settings.port == 0 ? 0 : server->port_ + 1);
    auto tlsPort = Bind(*server->https_, settings.bindAddress, wanted, "HTTPS");
    if (!tlsPort) {
      Abandon(*server->http_);
      return vantle::Fail(tlsPort.error().message);
    }
    server->tlsPort_ = *tlsPort;
  }
  server->service_->SetPorts(server->port_, server->tlsPort_);
  server->httpThread_ = std::thread([listener = server->http_.get()] { listener->listen_after_bind(); });
  WaitUntilRunning(*server->http_);
  if (server->https_) {
    server->httpsThread_ = std::thread([listener = server->https_.get()] { listener->listen_after_bind(); });
    WaitUntilRunning(*server->https_);
  }
  return server;
}

Server::~Server() { Stop(); }

void Server::Stop() {
  // Held token answers and stalled requests hold workers that the listeners
  // wait for as they stop.
  if (service_) service_->Answers().Release();
  stalls_.Close();
  // A held download would keep its worker, and so the listener, from stopping.
  downloadFaults_.Release();
  if (http_) http_->stop();
  if (https_) https_->stop();
  if (httpThread_.joinable()) {
    EndAcceptedConnections(port_);
    httpThread_.join();
  }
  if (httpsThread_.joinable()) {
    EndAcceptedConnections(tlsPort_);
    httpsThread_.join();
  }
}

}  // namespace corvel::devservice
