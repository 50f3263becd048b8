/*
 * Answers requests one at a time: a single mutex covers each request from its override check to
 * its log entry, so the shared state needs no further locking along the way. Handle settles which
 * kind of host was asked for and takes a matching fixture override if there is one; otherwise
 * Route passes the exchange to the routes for that kind. Developer service and Cloud Foundry
 * requests go through Authorize first, which leaves its verdict in the exchange and writes the 401
 * itself when it refuses.
 */
#include "service.hpp"

#include "cloud_foundry_routes.hpp"
#include "developer_routes.hpp"
#include "document_routes.hpp"
#include "token_routes.hpp"

namespace corvel::devservice {

Service::Service(Fixture fixture, std::unique_ptr<RequestLog> log) : state_(std::move(fixture)), log_(std::move(log)) {}

void Service::SetPorts(int httpPort, int tlsPort) {
  std::lock_guard lock(mutex_);
  state_.httpPort = httpPort;
  state_.tlsPort = tlsPort;
}

void Service::Handle(const httplib::Request& request, httplib::Response& response, bool overTls) {
  std::lock_guard lock(mutex_);
  const int port = overTls ? state_.tlsPort : state_.httpPort;
  Exchange exchange(request, response, overTls, "127.0.0.1:" + std::to_string(port));
  // A host the router does not know becomes an application's route when the documents serve it.
  // This must come before the overrides, which are matched on the kind.
  if (exchange.host.kind == ServiceKind::Unknown && state_.documents.ServesHost(exchange.host.hostName)) {
    exchange.host.kind = ServiceKind::AppRoute;
  }
  // An overridden request skips Route, so it needs no token and uses up none of a token's counted
  // uses.
  if (const RouteOverride* rule = state_.overrides.Take(request.method, exchange.host.kind, request.path)) {
    SendText(response, rule->status, rule->body, rule->contentType.empty() ? "text/plain" : rule->contentType);
  } else {
    Route(exchange);
  }
  if (log_) log_->Write(DescribeExchange(exchange, state_.tokens));
}

void Service::Route(Exchange& exchange) {
  switch (exchange.host.kind) {
    case ServiceKind::DeveloperService:
      if (Authorize(exchange)) HandleDeveloperService(state_, exchange);
      return;
    case ServiceKind::CloudFoundry:
    case ServiceKind::ApiEndpoint:
      if (Authorize(exchange)) HandleCloudFoundry(state_, exchange);
      return;
    case ServiceKind::Uaa:
      return HandleUaa(state_, exchange);
    case ServiceKind::Iam:
      return HandleIam(state_, exchange);
    case ServiceKind::AppRoute:
      return HandleAppRoute(state_, exchange);
    case ServiceKind::Unknown:
      break;
  }
  SendText(exchange.response, 421, "No service answers for host '" + exchange.host.hostName + "'\n",
           "text/plain; charset=utf-8");
}

// Developer service and Cloud Foundry requests need a bearer token the
// stand-in issued or the fixture lists; the 401 says why in the service's own shape.
bool Service::Authorize(Exchange& exchange) {
  // A grant counts as one use of the token, so this must run once per request.
  exchange.access = state_.tokens.Authorize(exchange.Header("Authorization"));
  if (exchange.access.verdict == AccessVerdict::Granted) return true;
  const bool expired = exchange.access.verdict == AccessVerdict::Expired;
  exchange.response.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
  if (exchange.host.kind == ServiceKind::DeveloperService) {
    const char* reason = exchange.access.verdict == AccessVerdict::Missing ? "no bearer token was sent"
                         : expired                                         ? "the access token has expired"
                                                                           : "the access token is not valid";
    SendJson(exchange.response, 401,
             Json{{"message", std::string("Unauthorized: ") + reason},
                  {"cfInstance", "devservice-" + exchange.host.region}});
  } else if (exchange.access.verdict == AccessVerdict::Missing) {
    // A missing token, or a scheme other than bearer, gets 10002; expired and unknown tokens share
    // the answer with code 1000 below.
    SendJson(exchange.response, 401,
             Json{{"description", "Authentication error"}, {"error_code", "CF-NotAuthenticated"}, {"code", 10002}});
  } else {
    SendJson(exchange.response, 401,
             Json{{"description", "Invalid Auth Token"}, {"error_code", "CF-InvalidAuthToken"}, {"code", 1000}});
  }
  return false;
}

}  // namespace corvel::devservice
