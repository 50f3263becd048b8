// A stand-in developer service and Cloud Foundry API started in-process on a
// free port, and a client factory whose clients talk to it, so that command
// tests run over real sockets without the built-in service addresses.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "corvel/api/client_factory.hpp"
#include "fixture.hpp"
#include "server.hpp"

namespace corvel::testing {

class StandInService {
 public:
  // Starts the server from `fixtureJson`; file names in it are relative to `baseDir`.
  explicit StandInService(const std::string& fixtureJson, const std::string& baseDir = ".") {
    auto fixture = corvel::devservice::ParseFixture(fixtureJson, baseDir);
    if (!fixture) {
      ADD_FAILURE() << "fixture: " << fixture.error().message;
      return;
    }
    auto server = corvel::devservice::Server::Start(std::move(*fixture), {});
    if (!server) {
      ADD_FAILURE() << "stand-in: " << server.error().message;
      return;
    }
    server_ = std::move(*server);
  }

  int Port() const { return server_ ? server_->Port() : 0; }
  std::string URL(const std::string& host) const { return "http://" + host + ":" + std::to_string(Port()); }

  // The host's API endpoint as the context gives it.
  std::string APIEndpoint() const { return URL("api.ng.localhost"); }

 private:
  std::unique_ptr<corvel::devservice::Server> server_;
};

// Real clients over the program's transport, pointed at a stand-in service.
// Generator pauses last `pause` instead of seconds, and applications' documents
// are fetched over plain HTTP.
class StandInClientFactory : public corvel::api::ClientFactory {
 public:
  explicit StandInClientFactory(const StandInService& service,
                                std::chrono::nanoseconds pause = std::chrono::milliseconds(1))
      : service_(service), pause_(pause) {}

  std::unique_ptr<corvel::api::OpenAPIValidator> NewOpenAPIValidator(const std::string& apiEndpoint,
                                                                     const std::string& org,
                                                                     const std::string& token,
                                                                     corvel::api::RefreshFunc refresh) override {
    auto client = ClientFactory::NewOpenAPIValidator(apiEndpoint, org, token, std::move(refresh));
    client->SetAPIURL(service_.URL("devservice.us-south.localhost"));
    return client;
  }
  std::unique_ptr<corvel::api::Corvel> NewCorvel(const std::string& apiEndpoint, const std::string& org,
                                                 const std::string& token,
                                                 corvel::api::RefreshFunc refresh) override {
    auto client = ClientFactory::NewCorvel(apiEndpoint, org, token, std::move(refresh));
    client->SetAPIURL(service_.URL("devservice.us-south.localhost"));
    client->SetTimeout(1);
    client->SetTimeoutUnits(pause_);
    return client;
  }
  std::unique_ptr<corvel::api::CloudFoundryAPI> NewCloudFoundryAPI(const std::string& apiEndpoint,
                                                                   corvel::api::OpenAPIValidator& validator,
                                                                   const std::string& token,
                                                                   corvel::api::RefreshFunc refresh) override {
    auto client = ClientFactory::NewCloudFoundryAPI(apiEndpoint, validator, token, std::move(refresh));
    client->SetAPIURL(service_.URL("cf.ng.localhost"));
    client->EnableHTTP();
    return client;
  }

 private:
  const StandInService& service_;
  std::chrono::nanoseconds pause_;
};

}  // namespace corvel::testing
