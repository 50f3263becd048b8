// Where commands get their service clients: the real clients over one transport
// with one set of client settings. The program uses the program-wide transport and
// its built-in settings; tests give commands a factory aimed at a stand-in.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "corvel/api/client_settings.hpp"
#include "corvel/api/cloud_foundry_api.hpp"
#include "corvel/api/corvel_client.hpp"
#include "corvel/api/openapi_validator.hpp"
#include "corvel/api/token_wrapper.hpp"
#include "hostlib/http/transport.hpp"

namespace corvel::api {

class ClientFactory {
 public:
  // Clients over the program-wide transport (created when first needed) with `settings`.
  explicit ClientFactory(ClientSettings settings) : settings_(std::move(settings)) {}
  // Clients over `transport`, which must outlive them.
  ClientFactory(vantle::http::Transport& transport, ClientSettings settings)
      : transport_(&transport), settings_(std::move(settings)) {}

  // The four values are the context's API endpoint, current organisation name,
  // access token and token refresh.
  std::unique_ptr<OpenAPIValidator> NewOpenAPIValidator(const std::string& apiEndpoint, const std::string& org,
                                                        const std::string& token, RefreshFunc refresh);
  std::unique_ptr<Generator> NewGenerator(const std::string& apiEndpoint, const std::string& org,
                                          const std::string& token, RefreshFunc refresh);
  std::unique_ptr<CloudFoundryAPI> NewCloudFoundryAPI(const std::string& apiEndpoint, const std::string& token,
                                                      RefreshFunc refresh);

  // The transport the clients use, for documents the commands fetch themselves.
  vantle::http::Transport& transport();

 private:
  vantle::http::Transport* transport_ = nullptr;
  ClientSettings settings_;
};

}  // namespace corvel::api
