// Everything the stand-in's routes share: the fixture and what grows from it
// (documents by address, tokens, jobs, overrides) and the listening ports.
#pragma once

#include <string>

#include "document_catalog.hpp"
#include "fixture.hpp"
#include "job_store.hpp"
#include "route_overrides.hpp"
#include "token_registry.hpp"

namespace corvel::devservice {

struct ServiceState {
  explicit ServiceState(Fixture world);
  ServiceState(const ServiceState&) = delete;
  ServiceState& operator=(const ServiceState&) = delete;

  // "{{port}}" and "{{tls_port}}" replaced by the listening ports (the plain
  // one for "{{tls_port}}" when there is no HTTPS listener).
  std::string ExpandPorts(std::string text) const;

  // The catalogue and the registry point into the fixture, so it never moves.
  const Fixture fixture;
  DocumentCatalog documents;
  TokenRegistry tokens;
  JobStore jobs;
  RouteOverrides overrides;
  std::string iamClientSecret;
  int httpPort = 0;
  int tlsPort = 0;
};

}  // namespace corvel::devservice
