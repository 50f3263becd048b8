#include "hostlib/http/transfer_engine.hpp"

namespace vantle::http {

TransferEngine::TransferEngine(int maxInFlight) : maxInFlight_(maxInFlight < 1 ? 1 : maxInFlight) {}

TransferEngine::~TransferEngine() {
  if (multi_) Curl().multi_cleanup(multi_);
}

bool TransferEngine::Run(Transfer& transfer) {
  std::unique_lock lock(mutex_);
  if (!multi_) {
    multi_ = Curl().multi_init();
    if (!multi_) return false;
  }
  transfer.done = false;
  pending_.push_back(&transfer);
  while (!transfer.done) {
    if (!led_) {
      led_ = true;
      Lead(lock, transfer);
      led_ = false;
      // Transfers of other senders may still be on the wire: one of them leads next.
      changed_.notify_all();
      break;
    }
    // The leader may be waiting on sockets: it must see this transfer now.
    Curl().multi_wakeup(multi_);
    changed_.wait(lock);
  }
  return true;
}

void TransferEngine::StartPending() {
  while (inFlight_ < maxInFlight_ && !pending_.empty()) {
    Transfer* next = pending_.front();
    pending_.pop_front();
    if (Curl().multi_add_handle(multi_, next->easy) != CURLM_OK) {
      next->result = CURLE_OUT_OF_MEMORY;
      next->done = true;
      changed_.notify_all();
      continue;
    }
    ++inFlight_;
  }
}

void TransferEngine::Lead(std::unique_lock<std::mutex>& lock, const Transfer& mine) {
  for (;;) {
    StartPending();
    if (mine.done) return;
    lock.unlock();
    int running = 0;
    Curl().multi_perform(multi_, &running);
    int queued = 0;
    bool ended = false;
    while (CURLMsg* message = Curl().multi_info_read(multi_, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* transfer = nullptr;
      Curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
      const CURLcode result = message->data.result;
      Curl().multi_remove_handle(multi_, message->easy_handle);
      std::lock_guard guard(mutex_);
      transfer->result = result;
      transfer->done = true;
      --inFlight_;
      ended = true;
    }
    lock.lock();
    if (ended) changed_.notify_all();
    if (mine.done) return;
    if (!pending_.empty() && inFlight_ < maxInFlight_) continue;
    lock.unlock();
    // Woken by socket activity or by a sender with a new transfer.
    Curl().multi_poll(multi_, nullptr, 0, 1000, nullptr);
    lock.lock();
  }
}

}  // namespace vantle::http
