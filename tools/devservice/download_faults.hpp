// Faults a test puts on the SDK downloads of the stand-in: a page in place of
// the archive, an archive cut short, a download held half-way until the test
// lets it go on. They let a client's handling of bad downloads be tried with a
// real connection.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include <httplib.h>

namespace corvel::devservice {

struct DownloadFault {
  // Sent in place of the archive, with `contentType` (default: the archive's).
  std::optional<std::string> body;
  std::string contentType;
  // The connection closes after this many bytes of the body; the
  // Content-Length still announces all of it.
  std::optional<std::size_t> cutAfter;
  // After this many bytes of the body the rest waits until Release().
  std::optional<std::size_t> stallAfter;

  static DownloadFault Body(std::string bytes, std::string type = "") {
    DownloadFault fault;
    fault.body = std::move(bytes);
    fault.contentType = std::move(type);
    return fault;
  }
  static DownloadFault CutAfter(std::size_t bytes) {
    DownloadFault fault;
    fault.cutAfter = bytes;
    return fault;
  }
  static DownloadFault StallAfter(std::size_t bytes) {
    DownloadFault fault;
    fault.stallAfter = bytes;
    return fault;
  }
};

class DownloadFaults {
 public:
  // The next download answered with an archive gets `fault` instead.
  // Faults queue up: each one serves one download.
  void Add(DownloadFault fault);

  // Waits until `count` downloads are held at their stall point since the last
  // Release, or `limit` has passed; true when they are.
  bool WaitForStalled(int count, std::chrono::milliseconds limit);

  // Lets every download held now go on, and drops the faults not used yet.
  void Release();

  // Rewrites a download's answer (`response`, status 200) as the next fault
  // says; other requests and answers are left alone. Called after routing,
  // outside the service's lock: a held download holds only its own connection.
  void Apply(const httplib::Request& request, httplib::Response& response);

 private:
  void Stall();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<DownloadFault> pending_;
  int stalled_ = 0;
  unsigned releases_ = 0;  // counts Release calls, so that a held download sees its own
};

}  // namespace corvel::devservice
