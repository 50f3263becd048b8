// The transfer engine: runs the transfers of one transport on a thread of its
// own through one libcurl multi handle. Connections, TLS sessions and the
// certificate store built from the system's bundle live in that handle and serve
// every transfer, whichever thread asked for it: a run that sends many requests
// (the checks of `sdk list`) connects and loads certificates once per server,
// not once per request. Senders queue a transfer and wait for it to be done; at
// most `maxInFlight` are on the wire at once, the others wait in the order sent.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "hostlib/http/curl_transfer.hpp"

namespace vantle::http {

class TransferEngine {
 public:
  // At least one in flight. The multi handle and the thread are made by the first Run.
  explicit TransferEngine(int maxInFlight);
  TransferEngine(const TransferEngine&) = delete;
  TransferEngine& operator=(const TransferEngine&) = delete;
  // Lets the transfers on the wire finish, then stops the thread.
  ~TransferEngine();

  // Runs `transfer` to its end, once more when called again; false when the
  // engine could not start.
  bool Run(Transfer& transfer);

  // Transfers on the wire at once, at least one.
  int MaxInFlight() const { return maxInFlight_; }

 private:
  void Loop();

  const int maxInFlight_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::deque<Transfer*> pending_;
  int inFlight_ = 0;
  bool stopping_ = false;
  CURLM* multi_ = nullptr;
  std::thread thread_;
};

}  // namespace vantle::http
