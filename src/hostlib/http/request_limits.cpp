/*
 * Keeps the run's two time limits and words the reasons of requests that end on a limit. A host
 * setting passes through TimeLimitsFromSetting to SetRunTimeLimits, and RunTimeLimits reads the
 * stored figures back. The reason functions put the host through EscapeControls before it enters a
 * message.
 */
#include "hostlib/http/request_limits.hpp"

#include <algorithm>
#include <atomic>

#include "hostlib/common/display_text.hpp"

namespace vantle::http {
namespace {

// A setting of decades means "wait"; past this, clock arithmetic in
// nanoseconds would overflow.
constexpr std::int64_t kLongestLimitSeconds = 0x7fffffff;

// Each figure is stored and read whole, but not the pair: a read during SetRunTimeLimits may see
// one new and one old figure.
std::atomic<std::int64_t> runConnectSeconds{kDefaultTimeLimit.count()};
std::atomic<std::int64_t> runIdleSeconds{kDefaultTimeLimit.count()};

std::string Seconds(std::chrono::seconds limit) {
  return limit.count() == 1 ? "1 second" : std::to_string(limit.count()) + " seconds";
}

std::string Size(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // Only exact multiples are shortened: 67108864 gives "64 MiB", while 1500000 stays "1500000
  // bytes".
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

TimeLimits TimeLimitsFromSetting(std::int64_t httpTimeout) {
  if (httpTimeout <= 0) return {};
  // The cap comes before the value becomes a duration: 5000000000 turns into 2147483647 seconds.
  const std::chrono::seconds limit(std::min(httpTimeout, kLongestLimitSeconds));
  return {limit, limit};
}

void SetRunTimeLimits(TimeLimits limits) {
  runConnectSeconds.store(limits.connect.count());
  runIdleSeconds.store(limits.idle.count());
}

TimeLimits RunTimeLimits() {
  return {std::chrono::seconds(runConnectSeconds.load()), std::chrono::seconds(runIdleSeconds.load())};
}

std::string NoConnectionReason(std::string_view host, std::chrono::seconds limit) {
  return "no connection to " + EscapeControls(host) + " within " + Seconds(limit);
}

std::string NoAnswerReason(std::string_view host, std::chrono::seconds limit) {
  return "no answer from " + EscapeControls(host) + " for " + Seconds(limit);
}

std::string AnswerTooLargeReason(std::string_view host, std::size_t limit) {
  return "the answer from " + EscapeControls(host) + " is larger than " + Size(limit);
}

}  // namespace vantle::http
