// One token refresh at a time among threads, its outcome shared: a caller that
// comes while a refresh runs waits for it and takes what it gave (a token, a
// failure, or what it threw), so one expiry spends one refresh token and no
// caller waits for a refresh that has ended or blown up.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "hostlib/common/error.hpp"

namespace corvel::api {

class RefreshFlight {
 public:
  using Refresh = std::function<vantle::Result<std::string>()>;
  using Adopt = std::function<void(const std::string& token)>;

  // `lock` holds the caller's mutex, which guards the flight and the token it
  // serves. When a refresh is under way, waits for it to end; otherwise runs
  // `refresh` with the lock released and hands a new token to `adopt` under
  // the lock before any waiter wakes. Returns with the lock held and the
  // outcome of that refresh; what it threw is thrown again in every caller.
  vantle::Result<std::string> Join(std::unique_lock<std::mutex>& lock, const Refresh& refresh, const Adopt& adopt);

  // The rest is read under the caller's mutex.
  // Refreshes ended so far, failed ones included.
  std::uint64_t Ended() const { return ended_; }
  // Whether the last refresh to end gave no token.
  bool LastFailed() const { return lastFailed_; }
  // The outcome of the last refresh to end, for a caller that comes after it
  // but was refused with the token it replaced: like those that waited, it
  // gets that failure, or what it threw thrown again. Only after one ended.
  vantle::Result<std::string> LastOutcome() const;

 private:
  struct Flight;
  std::shared_ptr<Flight> running_;
  std::shared_ptr<const Flight> last_;
  std::condition_variable landed_;
  std::uint64_t ended_ = 0;
  bool lastFailed_ = false;
};

}  // namespace corvel::api
