// Token-server answers held back until a test lets them go. The answer to a
// refresh is made (the refresh token is spent) and then waits before it is
// sent, so that a test can act while the client waits for it: send it a
// signal, kill it, look at its files.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>

namespace corvel::devservice {

class AnswerHold {
 public:
  // From now on, every answer of the UAA and IAM token servers waits until Release.
  void HoldTokenAnswers();

  // Waits until `count` answers are held, or `timeout` has passed (false).
  bool WaitUntilHeld(int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(30));

  // Sends every held answer, and lets later ones go at once.
  void Release();

  // Called once the answer to a request for `path` is made, outside the
  // service's lock so that other requests go on meanwhile; returns when the
  // answer may be sent. The token servers' paths ("/oauth/token",
  // "/oidc/token") are theirs alone.
  void Pass(std::string_view path);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  int held_ = 0;  // answers waiting now
};

}  // namespace corvel::devservice
