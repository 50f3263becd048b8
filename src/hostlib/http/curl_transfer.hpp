// One request on its way through libcurl: the easy handle, the header list it
// sends, and what comes back while the transfer runs. The transport fills it
// in and reads the outcome; the transfer engine runs it.
#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>

#include "hostlib/http/curl_library.hpp"
#include "hostlib/http/request_limits.hpp"
#include "hostlib/http/transport.hpp"

namespace vantle::http {

// The loaded library. Only called once the transport has found it loaded:
// every handle, list and multi handle is made after that check.
inline const CurlLibrary& Curl() { return *SystemCurl(); }

// The header lines libcurl sends, freed with the transfer.
class HeaderList {
 public:
  HeaderList() = default;
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  ~HeaderList() {
    if (list_) Curl().slist_free_all(list_);
  }

  bool Append(const std::string& line) {
    curl_slist* next = Curl().slist_append(list_, line.c_str());
    if (!next) return false;
    list_ = next;
    return true;
  }
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

// One request on its way: what libcurl needs of it while the transfer runs, and
// what comes back. It lives on the sending thread's stack until `done`.
struct Transfer {
  using Clock = std::chrono::steady_clock;

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    if (easy) Curl().easy_cleanup(easy);
  }

  CURL* easy = nullptr;
  const BodySink* sink = nullptr;
  Response response;
  HeaderList headerList;
  char errorText[CURL_ERROR_SIZE] = {};
  std::optional<Error> sinkError;  // why the sink stopped the transfer
  // What a callback threw: it must not unwind through libcurl's C frames, so it
  // stops the transfer and is thrown again on the sending thread.
  std::exception_ptr thrown;
  bool stopOnInterrupt = false;
  bool interrupted = false;  // stopped because an interrupt was pending
  TimeLimits limits;
  std::size_t maxHeldBody = kMaxHeldBodyBytes;  // for a body gathered in `response`
  bool tooLarge = false;  // stopped at maxHeldBody
  // The idle limit's clock: the bytes moved, headers included, when the
  // window of limits.idle now running started, and when that was.
  curl_off_t moved = -1;
  curl_off_t headerBytes = 0;
  Clock::time_point lastMove;
  bool stalled = false;  // stopped after a window of limits.idle that moved too little
  CURLcode result = CURLE_OK;
  bool done = false;  // guarded by the engine's mutex
};

}  // namespace vantle::http
