// The service clients of one command run, made over the user's login as the
// context holds it when the command starts. They share the user's token, so one
// expiry costs one refresh however many clients find it expired.
#pragma once

#include <memory>
#include <string>

#include "corvel/api/client_factory.hpp"
#include "corvel/api/token_wrapper.hpp"
#include "hostlib/plugin/plugin_context.hpp"

namespace corvel::commands {

class LoginClients {
 public:
  // Reads the API endpoint, the current organisation and the access token of
  // `context`, in that order; both must outlive the clients.
  LoginClients(vantle::plugin::PluginContext& context, api::ClientFactory& factory);

  std::unique_ptr<api::OpenAPIValidator> NewValidator() const;
  std::unique_ptr<api::Generator> NewGenerator() const;
  std::unique_ptr<api::CloudFoundryAPI> NewCloudFoundry() const;

  api::ClientFactory& factory;
  const api::SharedRefresh refresh;
  const std::string apiEndpoint;
  const std::string org;
  const std::string token;
};

}  // namespace corvel::commands
