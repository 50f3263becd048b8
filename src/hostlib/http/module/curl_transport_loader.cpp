// NewCurlTransport for the executables: libcurl and the TLS libraries behind it
// cost more to load than the rest of the program, and the paths that make no
// request (the handshake, help, a failed login check) should not pay for them.
// This definition takes the place of the one linked into the tests; it loads
// the network module from the executable's directory on first use.
#include <string>

#include "hostlib/common/module_loader.hpp"
#include "hostlib/http/module/curl_module.hpp"

namespace vantle::http {
namespace {

// Stands in for the transport when the module cannot be loaded, so that every
// request fails with the reason instead of the program crashing.
class UnavailableTransport final : public Transport {
 public:
  explicit UnavailableTransport(std::string reason) : reason_(std::move(reason)) {}
  Result<Response> Send(const Request&) override { return Fail(reason_, ErrorKind::Transport); }

 private:
  std::string reason_;
};

}  // namespace

std::unique_ptr<Transport> NewCurlTransport(const TransportOptions& options) {
  auto entry = LoadModuleEntry<NewCurlTransportEntry>(kCurlModuleFileName, kCurlModuleEntry);
  if (!entry) return std::make_unique<UnavailableTransport>(entry.error().message);
  if (Transport* made = (*entry)(&options)) return std::unique_ptr<Transport>(made);
  return std::make_unique<UnavailableTransport>(std::string("the network module could not set up a transport"));
}

}  // namespace vantle::http
