#include "hostlib/authentication/refresh.hpp"

#include "hostlib/authentication/iam_auth_repository.hpp"
#include "hostlib/authentication/uaa_repository.hpp"
#include "hostlib/http/transport.hpp"

namespace vantle::authentication {

// A fresh client without default headers over the run's shared transport, so a
// token server that stops answering meets the same time limits as every request.
Result<std::string> RefreshIAMToken(configuration::ReadWriter& config, const std::string& clientSecret) {
  IAMAuthRepository repository(config, rest::Client{&http::DefaultTransport(), {}}, clientSecret);
  return repository.RefreshToken();
}

Result<std::string> RefreshUAAToken(configuration::ReadWriter& config) {
  UAARepository repository(config, rest::Client{&http::DefaultTransport(), {}});
  return repository.RefreshToken();
}

}  // namespace vantle::authentication
