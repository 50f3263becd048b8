// Where commands get their service clients. The default factory builds the real
// clients over the program's HTTP transport; tests give commands their own.
#pragma once

#include <memory>
#include <string>

#include "corvel/api/cloud_foundry_api.hpp"
#include "corvel/api/corvel_client.hpp"
#include "corvel/api/openapi_validator.hpp"
#include "corvel/api/token_wrapper.hpp"
#include "hostlib/http/transport.hpp"

namespace corvel::api {

class ClientFactory {
 public:
  // Clients over the program-wide transport, created when first needed.
  ClientFactory() = default;
  // Clients over `transport`, which must outlive them.
  explicit ClientFactory(vantle::http::Transport& transport) : transport_(&transport) {}
  virtual ~ClientFactory() = default;

  // The four values are the context's API endpoint, current organisation name,
  // access token and token refresh.
  virtual std::unique_ptr<OpenAPIValidator> NewOpenAPIValidator(const std::string& apiEndpoint,
                                                                const std::string& org, const std::string& token,
                                                                RefreshFunc refresh);
  virtual std::unique_ptr<Corvel> NewCorvel(const std::string& apiEndpoint, const std::string& org,
                                            const std::string& token, RefreshFunc refresh);
  // `validator` must outlive the returned client.
  virtual std::unique_ptr<CloudFoundryAPI> NewCloudFoundryAPI(const std::string& apiEndpoint,
                                                              OpenAPIValidator& validator, const std::string& token,
                                                              RefreshFunc refresh);

  // The transport the clients use, for documents the commands fetch themselves.
  vantle::http::Transport& transport();

 private:
  vantle::http::Transport* transport_ = nullptr;
};

}  // namespace corvel::api
