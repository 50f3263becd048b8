// A stand-in developer service and Cloud Foundry API started in-process on a
// free port, and the client settings that aim the real clients at it, so that
// command tests run over real sockets without the built-in service addresses.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "corvel/api/client_settings.hpp"
#include "corvel/settings/loopback_urls.hpp"
#include "fixture.hpp"
#include "server.hpp"

namespace corvel::testing {

class StandInService {
 public:
  // Starts the server from `fixtureJson`; file names in it are relative to `baseDir`.
  explicit StandInService(const std::string& fixtureJson, const std::string& baseDir = ".")
      : server_(Start(fixtureJson, baseDir)), urls_(std::to_string(Port())) {}

  int Port() const { return server_ ? server_->Port() : 0; }
  std::string URL(const std::string& host) const { return "http://" + host + ":" + std::to_string(Port()); }

  // The host's API endpoint as the context gives it.
  std::string APIEndpoint() const { return URL("api.ng.localhost"); }

  // Settings that aim the real clients at this stand-in the way corvel-local is
  // aimed at corvel-devservice: the endpoint rules choose among its host names.
  // Generator pauses last `pauseUnit` instead of seconds, and applications'
  // documents are fetched over plain HTTP.
  corvel::api::ClientSettings Settings(std::chrono::nanoseconds pauseUnit = std::chrono::milliseconds(1)) const {
    return corvel::api::ClientSettings{
        .endpoints = urls_.Endpoints(),
        .pauseUnit = pauseUnit,
        .routesOverHTTP = true};
  }

 private:
  static std::unique_ptr<corvel::devservice::Server> Start(const std::string& fixtureJson,
                                                          const std::string& baseDir) {
    auto fixture = corvel::devservice::ParseFixture(fixtureJson, baseDir);
    if (!fixture) {
      ADD_FAILURE() << "fixture: " << fixture.error().message;
      return nullptr;
    }
    auto server = corvel::devservice::Server::Start(std::move(*fixture), {});
    if (!server) {
      ADD_FAILURE() << "stand-in: " << server.error().message;
      return nullptr;
    }
    return std::move(*server);
  }

  std::unique_ptr<corvel::devservice::Server> server_;
  // The settings' views point into these strings.
  corvel::settings::LoopbackURLs urls_;
};

}  // namespace corvel::testing
