// What one request may cost before the transport gives up on it: how long it
// waits for a connection, how long its transfer may stand still, and how much
// of an answer is held in memory. A server that accepts and never answers must
// not keep a command waiting for ever, nor an endless answer fill the memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantle::http {

// The figure used for both time limits unless the host's setting replaces it.
inline constexpr std::chrono::seconds kDefaultTimeLimit{60};

// `connect` bounds the making of a connection (name, TCP and TLS); `idle` the
// time a transfer may pass without a byte moving in either direction. A
// transfer that keeps moving is never cut, however long it runs.
struct TimeLimits {
  std::chrono::seconds connect = kDefaultTimeLimit;
  std::chrono::seconds idle = kDefaultTimeLimit;

  bool operator==(const TimeLimits&) const = default;
};

// The limits the host's HTTPTimeout setting (seconds) asks for: a value above
// 0 replaces both figures, anything else keeps the defaults.
TimeLimits TimeLimitsFromSetting(std::int64_t httpTimeout);

// The limits of every transport made without limits of its own, the run's
// shared transport among them. The command-run path sets them from the host's
// setting before the first request; they are read as each request starts.
void SetRunTimeLimits(TimeLimits limits);
TimeLimits RunTimeLimits();

// The largest answer body Send gathers in memory (JSON records, error bodies,
// documents). Bodies handed to a sink as they arrive are not bounded by it.
inline constexpr std::size_t kMaxHeldBodyBytes = std::size_t{64} << 20;

// The reasons a request ends on a limit; `host` is the server's name as the
// URL gives it, without port.
std::string NoConnectionReason(std::string_view host, std::chrono::seconds limit);
std::string NoAnswerReason(std::string_view host, std::chrono::seconds limit);
std::string AnswerTooLargeReason(std::string_view host, std::size_t limit);

}  // namespace vantle::http
