#include "hostlib/http/transfer_engine.hpp"

namespace vantle::http {

TransferEngine::TransferEngine(int maxInFlight) : maxInFlight_(maxInFlight < 1 ? 1 : maxInFlight) {}

TransferEngine::~TransferEngine() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (multi_) Curl().multi_wakeup(multi_);
  if (thread_.joinable()) thread_.join();
  if (multi_) Curl().multi_cleanup(multi_);
}

bool TransferEngine::Run(Transfer& transfer) {
  std::unique_lock lock(mutex_);
  if (!multi_) {
    multi_ = Curl().multi_init();
    if (!multi_) return false;
    thread_ = std::thread([this] { Loop(); });
  }
  transfer.done = false;
  pending_.push_back(&transfer);
  Curl().multi_wakeup(multi_);
  finished_.wait(lock, [&] { return transfer.done; });
  return true;
}

void TransferEngine::Loop() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_ && pending_.empty() && inFlight_ == 0) return;
      while (inFlight_ < maxInFlight_ && !pending_.empty()) {
        Transfer* next = pending_.front();
        pending_.pop_front();
        if (Curl().multi_add_handle(multi_, next->easy) != CURLM_OK) {
          next->result = CURLE_OUT_OF_MEMORY;
          next->done = true;
          finished_.notify_all();
          continue;
        }
        ++inFlight_;
      }
    }
    int running = 0;
    Curl().multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* message = Curl().multi_info_read(multi_, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* transfer = nullptr;
      Curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
      const CURLcode result = message->data.result;
      Curl().multi_remove_handle(multi_, message->easy_handle);
      std::lock_guard lock(mutex_);
      transfer->result = result;
      transfer->done = true;
      --inFlight_;
      finished_.notify_all();
    }
    {
      std::lock_guard lock(mutex_);
      if (!pending_.empty() && inFlight_ < maxInFlight_) continue;
    }
    // Woken by socket activity, by a new transfer or by the destructor.
    Curl().multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
}

}  // namespace vantle::http
