/*
 * Runs a token refresh for the first caller and shares its outcome with those that arrive
 * meanwhile. The first publishes a Flight in running_, refreshes with the mutex released, then
 * records the result under it and wakes the waiters.
 */
#include "corvel/api/refresh_flight.hpp"

#include <exception>
#include <optional>
#include <utility>

namespace corvel::api {

struct RefreshFlight::Flight {
  bool landed = false;
  std::optional<vantle::Result<std::string>> outcome;  // when it did not throw
  std::exception_ptr thrown;

  vantle::Result<std::string> Outcome() const {
    if (thrown) std::rethrow_exception(thrown);
    return *outcome;
  }
};

vantle::Result<std::string> RefreshFlight::Join(std::unique_lock<std::mutex>& lock, const Refresh& refresh,
                                                const Adopt& adopt) {
  if (running_) {
    // Held here, the flight outlives its place in running_.
    const std::shared_ptr<Flight> flight = running_;
    // Waits for its own flight's flag rather than for an empty running_, since another flight may
    // have begun before this thread wakes.
    landed_.wait(lock, [&] { return flight->landed; });
    return flight->Outcome();
  }
  const auto flight = std::make_shared<Flight>();
  running_ = flight;
  lock.unlock();
  try {
    flight->outcome = refresh ? refresh() : vantle::Fail("no refresh");
  } catch (...) {
    flight->thrown = std::current_exception();
  }
  lock.lock();
  // Adopting comes before `landed` is set, so no waiter returns before the token is stored; if it
  // throws, the flight counts as failed.
  if (!flight->thrown && (*flight->outcome) && adopt) {
    try {
      adopt(**flight->outcome);
    } catch (...) {
      flight->thrown = std::current_exception();
    }
  }
  const bool gotToken = !flight->thrown && *flight->outcome;
  flight->landed = true;
  lastFailed_ = !gotToken;
  ++ended_;
  last_ = flight;
  running_.reset();
  landed_.notify_all();
  return flight->Outcome();
}

vantle::Result<std::string> RefreshFlight::LastOutcome() const { return last_->Outcome(); }

}  // namespace corvel::api
