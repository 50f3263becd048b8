// The stand-in's front door: routes every request by its Host header to the
// developer service, Cloud Foundry, the token servers or an application's
// route, applies the fixture's overrides and access checks, and logs it.
#pragma once

#include <memory>
#include <mutex>

#include <httplib.h>

#include "answer_hold.hpp"
#include "fixture.hpp"
#include "request_log.hpp"
#include "service_state.hpp"

namespace corvel::devservice {

class Service {
 public:
  Service(Fixture fixture, std::unique_ptr<RequestLog> log);

  // Called once the listeners are bound, before the first request.
  void SetPorts(int httpPort, int tlsPort);

  // Safe to call from the listeners' worker threads: requests are handled one at a time.
  void Handle(const httplib::Request& request, httplib::Response& response, bool overTls);

  // Answers a test holds back (see AnswerHold).
  AnswerHold& Answers() { return answers_; }

 private:
  void Route(Exchange& exchange);
  bool Authorize(Exchange& exchange);

  std::mutex mutex_;
  ServiceState state_;
  std::unique_ptr<RequestLog> log_;
  AnswerHold answers_;
};

}  // namespace corvel::devservice
