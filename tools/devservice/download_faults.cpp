/*
 * Rewrites successful SDK download answers with queued faults, one fault for each download. Apply
 * takes the next fault and either swaps the body at once or installs a content provider that can
 * pause in Stall or cut the connection. The mutex guards the queue, the stall count and the
 * release counter; the condition variable wakes both a test in WaitForStalled and the downloads
 * held in Stall.
 */
#include "download_faults.hpp"

#include <algorithm>
#include <memory>

#include "route_overrides.hpp"

namespace corvel::devservice {

void DownloadFaults::Add(DownloadFault fault) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(fault));
}

bool DownloadFaults::WaitForStalled(int count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return stalled_ >= count; });
}

void DownloadFaults::Release() {
  std::lock_guard lock(mutex_);
  pending_.clear();
  stalled_ = 0;
  ++releases_;
  changed_.notify_all();
}

void DownloadFaults::Stall() {
  std::unique_lock lock(mutex_);
  // The wait ends when the counter differs from this value, so a download that stalls after one
  // Release waits for the next.
  const unsigned release = releases_;
  ++stalled_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return releases_ != release; });
}

void DownloadFaults::Apply(const httplib::Request& request, httplib::Response& response) {
  if (response.status != 200 || !PathPatternMatches("/corvel/api/generator/*/download", request.path)) return;
  DownloadFault fault;
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return;
    fault = std::move(pending_.front());
    pending_.pop_front();
  }
  const std::string contentType =
      fault.contentType.empty() ? response.get_header_value("Content-Type") : fault.contentType;
  // Setting the content adds a Content-Type field; the archive's goes first.
  response.headers.erase("Content-Type");
  if (!fault.cutAfter && !fault.stallAfter) {
    response.set_content(fault.body ? *fault.body : response.body, contentType);
    return;
  }
  auto body = std::make_shared<const std::string>(fault.body ? std::move(*fault.body) : response.body);
  response.body.clear();
  // One past the end is an offset the provider is not asked for, so without stallAfter nothing
  // stalls. With 100 bytes, a stall at 40 and a cut at 70, the calls send bytes 0 to 39, wait and
  // send 40 to 69, then close.
  const std::size_t stallAt = fault.stallAfter.value_or(body->size() + 1);
  const std::size_t cutAt = std::min(fault.cutAfter.value_or(body->size()), body->size());
  // Pieces end at the stall point and the cut, so that the client holds exactly
  // the bytes before them when the server stops sending.
  response.set_content_provider(
      body->size(), contentType,
      [this, body, stallAt, cutAt](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        if (offset == stallAt) Stall();
        if (offset >= cutAt) return false;  // closes the connection
        std::size_t end = std::min(offset + length, cutAt);
        if (offset < stallAt) end = std::min(end, stallAt);
        return sink.write(body->data() + offset, end - offset);
      });
}

}  // namespace corvel::devservice
