// Answers that stall or crawl, to drive a client into its time limits: a
// request that matches a rule is accepted and read, then answered not at all,
// with its headers only, or a few bytes at a time. Tests add rules to a
// running server; a stalled request holds its worker until the rules are
// cleared or the server stops.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <httplib.h>

namespace corvel::devservice {

enum class StallKind {
  NoAnswer,     // nothing comes back, not even a status line
  HeadersOnly,  // the real status and headers, then no byte of the body
  Trickle,      // the real answer, its body cut in `pieces` sent one every `every`
};

struct StallRule {
  StallRule() = default;
  StallRule(std::string method, std::string service, std::string pathPattern, StallKind kind = StallKind::NoAnswer)
      : method(std::move(method)), service(std::move(service)), pathPattern(std::move(pathPattern)), kind(kind) {}

  std::string method;       // empty: any
  std::string service;      // "devservice", "cf", "api", "uaa", "iam"; empty: any host
  std::string pathPattern;  // as in the fixture's overrides: "*" within a segment, "**" across
  StallKind kind = StallKind::NoAnswer;
  std::size_t pieces = 10;
  std::chrono::milliseconds every{100};
  std::optional<int> times;  // the first K matching requests only
};

class StallRules {
 public:
  // Rules are tried in the order added; the first that matches applies.
  void Add(StallRule rule);
  // Removes every rule and lets every stalled request end.
  void Clear();
  // Lets every stalled request end and stalls no more: called as the server stops.
  void Close();

  // For the listener: `answer` fills `response` (the service at work), unless
  // a rule stalls the request. NoAnswer holds the request before any answer
  // until released, then leaves an empty 503 for a client still there;
  // HeadersOnly and Trickle let the service answer, then hold back or slow
  // down its body.
  void Serve(const httplib::Request& request, httplib::Response& response, const std::function<void()>& answer);

 private:
  struct Match {
    StallRule rule;
    std::uint64_t releasesBefore;  // the releases that came before this request
  };
  // The rule for `request`, counting this use.
  std::optional<Match> Take(const httplib::Request& request);
  // Waits for a release after `since`, or until `limit` passed (none: for
  // ever); true when released.
  bool WaitForRelease(std::uint64_t since, std::optional<std::chrono::milliseconds> limit);

  std::mutex mutex_;
  std::condition_variable released_;
  std::vector<StallRule> rules_;
  std::vector<int> used_;
  std::uint64_t releases_ = 0;  // grows at each Clear or Close
  bool closed_ = false;
};

}  // namespace corvel::devservice
