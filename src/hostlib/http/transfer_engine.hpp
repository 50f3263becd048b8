// The transfer engine: runs the transfers of one transport through one libcurl
// multi handle. Connections, TLS sessions and the certificate store built from
// the system's bundle live in that handle and serve every transfer, whichever
// thread asked for it: a run that sends many requests (the checks of `sdk
// list`) connects and loads certificates once per server, not once per request.
// At most `maxInFlight` transfers are on the wire at once, the others wait in
// the order sent.
//
// The handle is driven by the senders' own threads, one at a time: a sender
// whose transfer is not done takes the lead when nobody has it, runs every
// transfer on the wire until its own ends, then hands the lead to a sender
// still waiting. A run that sends one request after another (the documents of
// `validate -l`) therefore never passes a request to another thread and back,
// which cost two thread wake-ups per request.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "hostlib/http/curl_transfer.hpp"

namespace vantle::http {

class TransferEngine {
 public:
  // At least one in flight. The multi handle is made by the first Run.
  explicit TransferEngine(int maxInFlight);
  TransferEngine(const TransferEngine&) = delete;
  TransferEngine& operator=(const TransferEngine&) = delete;
  // Only once no Run is under way.
  ~TransferEngine();

  // Runs `transfer` to its end, once more when called again; false when the
  // engine could not start.
  bool Run(Transfer& transfer);

  // Transfers on the wire at once, at least one.
  int MaxInFlight() const { return maxInFlight_; }

 private:
  // Drives the multi handle until `mine` is done; `lock` is held on entry and
  // on return, and released while libcurl runs or waits.
  void Lead(std::unique_lock<std::mutex>& lock, const Transfer& mine);
  // Puts waiting transfers on the wire while there is room.
  void StartPending();

  const int maxInFlight_;
  std::mutex mutex_;
  std::condition_variable changed_;  // a transfer ended, or the lead is free
  std::deque<Transfer*> pending_;
  int inFlight_ = 0;
  bool led_ = false;  // a sender is driving the handle
  CURLM* multi_ = nullptr;
};

}  // namespace vantle::http
