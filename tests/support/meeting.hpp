// Two sides of a test that must meet without timing: one waits until the other
// has arrived, at most ten seconds, so that a slow machine still ends the test.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace corvel::testing {

class Meeting {
 public:
  void Arrive() {
    std::lock_guard lock(mutex_);
    arrived_ = true;
    changed_.notify_all();
  }
  // True when the other side arrived, false when the ten seconds ran out.
  bool AwaitArrival() { return AwaitArrival(std::chrono::seconds(10)); }
  // The same within `limit`: a server that paces what it sends stops at once
  // when the test is over.
  bool AwaitArrival(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return arrived_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false;
};

}  // namespace corvel::testing
