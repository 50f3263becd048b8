/*
 * Reads the login once and builds each client from that one copy, so they all start with the same
 * token and refresh through the same `refresh` object.
 */
#include "corvel/commands/login_clients.hpp"

namespace corvel::commands {

// The lambda only stores a reference to the context; nothing is refreshed until a client asks for
// it.
LoginClients::LoginClients(vantle::plugin::PluginContext& context, api::ClientFactory& clientFactory)
    : factory(clientFactory),
      refresh([&context] { return context.RefreshUAAToken(); }),
      apiEndpoint(context.APIEndpoint()),
      org(context.CurrentOrg().Name),
      token(context.UAAToken()) {}

std::unique_ptr<api::OpenAPIValidator> LoginClients::NewValidator() const {
  return factory.NewOpenAPIValidator(apiEndpoint, org, token, refresh.ForClient());
}

std::unique_ptr<api::Generator> LoginClients::NewGenerator() const {
  return factory.NewGenerator(apiEndpoint, org, token, refresh.ForClient());
}

std::unique_ptr<api::CloudFoundryAPI> LoginClients::NewCloudFoundry() const {
  return factory.NewCloudFoundryAPI(apiEndpoint, token, refresh.ForClient());
}

}  // namespace corvel::commands
