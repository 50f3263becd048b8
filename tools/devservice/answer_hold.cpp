/*
 * Blocks token answers on one mutex and one condition variable, which serves both directions: Pass
 * wakes WaitUntilHeld, and Release wakes Pass.
 */
#include "answer_hold.hpp"

namespace corvel::devservice {

void AnswerHold::HoldTokenAnswers() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

bool AnswerHold::WaitUntilHeld(int count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return held_ >= count; });
}

void AnswerHold::Release() {
  std::lock_guard lock(mutex_);
  holding_ = false;
  changed_.notify_all();
}

void AnswerHold::Pass(std::string_view path) {
  if (path != "/oauth/token" && path != "/oidc/token") return;
  std::unique_lock lock(mutex_);
  if (!holding_) return;
  ++held_;
  changed_.notify_all();
  // Waiting gives up the mutex, so Release and further Pass calls can enter meanwhile.
  changed_.wait(lock, [&] { return !holding_; });
  --held_;
}

}  // namespace corvel::devservice
