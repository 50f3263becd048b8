#include "corvel/commands/default_client_factory.hpp"

namespace corvel::commands {

api::ClientFactory& DefaultClientFactory() {
  // Stateless apart from the shared transport, which it creates on first use.
  static api::ClientFactory factory;
  return factory;
}

}  // namespace corvel::commands
