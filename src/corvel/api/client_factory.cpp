/*
 * Joins the values a command passes in with the factory's own transport and settings, then leaves
 * construction to the free functions of the same names.
 */
#include "corvel/api/client_factory.hpp"

#include <utility>

namespace corvel::api {

vantle::http::Transport& ClientFactory::transport() {
  // The pointer is null when the factory was made from settings alone. The choice is made on each
  // call, so constructing the factory does not touch the default transport.
  return transport_ ? *transport_ : vantle::http::DefaultTransport();
}

std::unique_ptr<OpenAPIValidator> ClientFactory::NewOpenAPIValidator(const std::string& apiEndpoint,
                                                                     const std::string& org, const std::string& token,
                                                                     RefreshFunc refresh) {
  // The api:: qualifier is needed: a plain call would find this member, which takes different
  // parameters.
  return api::NewOpenAPIValidator(transport(), apiEndpoint, org, token, std::move(refresh), settings_);
}

std::unique_ptr<Generator> ClientFactory::NewGenerator(const std::string& apiEndpoint, const std::string& org,
                                                       const std::string& token, RefreshFunc refresh) {
  return api::NewGenerator(transport(), apiEndpoint, org, token, std::move(refresh), settings_);
}

std::unique_ptr<CloudFoundryAPI> ClientFactory::NewCloudFoundryAPI(const std::string& apiEndpoint,
                                                                   const std::string& token, RefreshFunc refresh) {
  return api::NewCloudFoundryAPI(transport(), apiEndpoint, token, std::move(refresh), settings_);
}

}  // namespace corvel::api
