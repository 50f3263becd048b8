// A stand-in for the remote services in client tests: an HTTP server on a
// loopback port of the system's choice that answers each method and path as the
// test scripts it and records every request it gets.
#pragma once

#include <httplib.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "corvel/api/client_settings.hpp"

namespace corvel::api::testing {

// A file name as the upload's form quotes it, backslashes and double quotes
// escaped: the server's parser hands it over without unquoting it.
inline std::string QuotedInForm(const std::string& name) {
  std::string quoted;
  for (char c : name) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted;
}

struct Answer {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
};

class StubServer {
 public:
  using Handler = std::function<Answer(const httplib::Request&)>;

  StubServer() {
    auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
      const Answer answer = Handle(req);
      res.status = answer.status;
      if (!answer.body.empty()) res.set_content(answer.body, answer.contentType.c_str());
    };
    server_.Get(".*", dispatch);
    server_.Post(".*", dispatch);
    server_.Delete(".*", dispatch);
    // One request per connection: a client's idle kept-alive connection would
    // otherwise hold Stop() until the keep-alive timeout.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~StubServer() { Stop(); }
  StubServer(const StubServer&) = delete;
  StubServer& operator=(const StubServer&) = delete;

  void Stop() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  // Base URL, or the URL of `path` on this server.
  std::string URL(const std::string& path = "") const { return "http://" + HostPort() + path; }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }

  // `method` and `path` (decoded, without query) answered by `handler`.
  void On(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[{method, path}] = std::move(handler);
  }
  // The same answer every time.
  void On(const std::string& method, const std::string& path, Answer answer) {
    On(method, path, [answer](const httplib::Request&) { return answer; });
  }
  // Answers in turn; the last one repeats.
  void OnSequence(const std::string& method, const std::string& path, std::vector<Answer> answers) {
    auto queue = std::make_shared<std::deque<Answer>>(answers.begin(), answers.end());
    On(method, path, [queue](const httplib::Request&) {
      Answer next = queue->front();
      if (queue->size() > 1) queue->pop_front();
      return next;
    });
  }

  std::vector<httplib::Request> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::size_t Count(const std::string& method, const std::string& path) {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& req : requests_) n += req.method == method && req.path == path;
    return n;
  }

 private:
  Answer Handle(const httplib::Request& req) {
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(req);
      if (auto it = handlers_.find({req.method, req.path}); it != handlers_.end()) handler = it->second;
    }
    if (!handler) return Answer{404, "no such stub", "text/plain"};
    return handler(req);
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, Handler> handlers_;
  std::vector<httplib::Request> requests_;
};

// The host's API endpoint of the clients under test.
inline constexpr const char* kAPIEndpoint = "https://api.ng.localhost";

// Settings that aim every client made for kAPIEndpoint at `url`: the endpoint
// rules pick the production services of region "ng", all of them `url`.
// Applications' routes are reached over plain HTTP; the generator pauses two
// `pauseUnit`s between polls.
inline ClientSettings SettingsAimedAt(const std::string& url,
                                      std::chrono::nanoseconds pauseUnit = std::chrono::milliseconds(1)) {
  return ClientSettings{.endpoints = {.platformDomain = "localhost",
                                      .serviceProductionURL = url,
                                      .serviceStagingURL = url,
                                      .serviceDevelopmentURL = url,
                                      .cloudFoundryProductionURL = url,
                                      .cloudFoundryStagingURL = url},
                        .pauseUnit = pauseUnit,
                        .routesOverHTTP = true};
}

// A URL on which nothing listens: the port of a server that was stopped.
inline std::string UnreachableURL() {
  StubServer server;
  const std::string url = server.URL();
  server.Stop();
  return url;
}

}  // namespace corvel::api::testing
