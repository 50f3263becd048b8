// The libcurl transport: checks each request, sets up its transfer (headers,
// limits, certificate authorities, redirects), hands it to the transfer engine
// and turns the outcome into a response or an error that names the request.
// libcurl is the system's, called through the table of curl_library.hpp and
// loaded when the first transport is made.

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "hostlib/common/ascii_case.hpp"
#include "hostlib/common/format.hpp"
#include "hostlib/platform/interrupt_hold.hpp"
#include "hostlib/http/curl_library.hpp"
#include "hostlib/http/curl_transfer.hpp"
#include "hostlib/http/header_syntax.hpp"
#include "hostlib/http/transfer_engine.hpp"
#include "hostlib/http/transport.hpp"
#include "hostlib/http/url.hpp"

namespace vantle::http {
namespace {

constexpr long kMaxRedirects = 10;

// libcurl's global state is set up once, when the first transport is made.
bool GlobalInit() {
  static const bool ok = Curl().global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ok;
}

bool HasHeader(const Headers& headers, std::string_view name) {
  for (const auto& field : headers) {
    if (EqualFold(field.first, name)) return true;
  }
  return false;
}

// "POST" becomes "Post", the way failed requests are named in messages.
std::string OperationName(std::string_view method) {
  std::string name(method);
  for (std::size_t i = 1; i < name.size(); ++i) name[i] = ToLowerASCII(name[i]);
  return name;
}

Error RequestError(const Request& request, std::string_view method, const std::string& reason,
                   ErrorKind kind = ErrorKind::Transport) {
  return Error(OperationName(method) + " " + fmt::Quote(request.url) + ": " + reason, kind);
}

// The server's name in `url`, without port, for messages about it.
std::string HostOf(std::string_view url) {
  auto parsed = ParseURL(url);
  if (!parsed) return std::string(url);
  const std::string& host = parsed->host;
  const std::size_t end = host.starts_with('[') ? host.find(']') + 1 : host.rfind(':');
  return end == std::string::npos || end == 0 ? host : host.substr(0, end);
}

// The count a write or header callback returns to stop the transfer: any
// other than the one offered.
size_t Refused(size_t offered) { return offered == 0 ? 1 : 0; }

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  try {
    if (!transfer.sink || !*transfer.sink) {
      if (length > transfer.maxHeldBody - transfer.response.body.size()) {
        transfer.tooLarge = true;
        return Refused(length);
      }
      transfer.response.body.append(data, length);
      return length;
    }
    Curl().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &transfer.response.status);
    if (auto taken = (*transfer.sink)(transfer.response, std::string_view(data, length)); !taken) {
      transfer.sinkError = taken.error();
      return Refused(length);
    }
    return length;
  } catch (...) {
    transfer.thrown = std::current_exception();
    return Refused(length);
  }
}

// libcurl calls this about once a second and whenever bytes move; a non-zero
// answer ends the transfer. Nothing in it can throw, unlike the write and
// header callbacks, which catch.
int OnProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (transfer.stopOnInterrupt && PendingInterrupt() != 0) {
    transfer.interrupted = true;
    return 1;
  }
  // Until the request is about to go out the connection is not made, and the
  // connect limit, which libcurl keeps, is the one that counts.
  curl_off_t connectedAfter = 0;
  Curl().easy_getinfo(transfer.easy, CURLINFO_PRETRANSFER_TIME_T, &connectedAfter);
  const auto now = Transfer::Clock::now();
  // A transfer must move at least kMinBytesPerSecond on average over each
  // window of the idle limit: a server that sends a byte now and then would
  // otherwise hold a command (and a Ctrl-C held for a token refresh) for ever.
  constexpr curl_off_t kMinBytesPerSecond = 100;
  const curl_off_t moved = received + sent + transfer.headerBytes;
  if (connectedAfter == 0) {
    transfer.moved = moved;
    transfer.lastMove = now;
    return 0;
  }
  if (now - transfer.lastMove >= transfer.limits.idle) {
    if (moved - transfer.moved < kMinBytesPerSecond * transfer.limits.idle.count()) {
      transfer.stalled = true;
      return 1;
    }
    transfer.moved = moved;
    transfer.lastMove = now;
  }
  return 0;
}

// Keeps the header fields of the last response only.
size_t WriteHeader(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  transfer.headerBytes += static_cast<curl_off_t>(line.size());
  try {
    AddResponseHeaderLine(transfer.response.headers, line);
  } catch (...) {
    transfer.thrown = std::current_exception();
    return Refused(line.size());
  }
  return line.size();
}

// Sending a request again after its connection closed without an answer is
// safe for a GET, and for any request of which not one byte went out. libcurl
// resends a request by itself when the kept-alive connection it reused turns
// out closed, even a POST the server may already have acted on; so requests
// other than GET take a connection of their own (Prepare), on which libcurl
// never resends, and are sent again here only when nothing of them left.
bool IsSafeToResend(std::string_view method) { return method == "GET"; }

bool ClosedBeforeAnyByteWent(const Transfer& transfer) {
  if (transfer.interrupted || transfer.sinkError) return false;
  if (transfer.result != CURLE_SEND_ERROR && transfer.result != CURLE_RECV_ERROR &&
      transfer.result != CURLE_GOT_NOTHING) {
    return false;
  }
  long requestBytes = 0;
  long headerBytes = 0;
  curl_off_t bodyBytes = 0;
  return Curl().easy_getinfo(transfer.easy, CURLINFO_REQUEST_SIZE, &requestBytes) == CURLE_OK &&
         Curl().easy_getinfo(transfer.easy, CURLINFO_SIZE_UPLOAD_T, &bodyBytes) == CURLE_OK &&
         Curl().easy_getinfo(transfer.easy, CURLINFO_HEADER_SIZE, &headerBytes) == CURLE_OK &&
         requestBytes == 0 && bodyBytes == 0 && headerBytes == 0;
}

// Why a limit ended the transfer, naming the server it waited for (the last
// one, after redirects), or nothing when none did. libcurl keeps only the
// connect limit, so a timeout of its own is that one.
std::optional<std::string> LimitReason(const Transfer& transfer, const Request& request) {
  if (!transfer.stalled && !transfer.tooLarge && transfer.result != CURLE_OPERATION_TIMEDOUT) return std::nullopt;
  char* effective = nullptr;
  Curl().easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &effective);
  const std::string host = HostOf(effective ? std::string_view(effective) : std::string_view(request.url));
  if (transfer.tooLarge) return AnswerTooLargeReason(host, transfer.maxHeldBody);
  if (transfer.stalled) return NoAnswerReason(host, transfer.limits.idle);
  return NoConnectionReason(host, transfer.limits.connect);
}

class CurlTransport final : public Transport {
 public:
  explicit CurlTransport(TransportOptions options)
      : options_(std::move(options)), engine_(options_.maxInFlight) {}
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  Result<Response> Send(const Request& request) override { return SendToSink(request, nullptr); }
  Result<Response> SendToSink(const Request& request, const BodySink& sink) override;
  int RequestsAtOnce() const override { return engine_.MaxInFlight(); }

 private:
  Status Prepare(Transfer& transfer, const Request& request, const std::string& method);
  Status LoadAuthorities(CURL* easy);

  TransportOptions options_;
  std::once_flag authoritiesLoaded_;
  Status authoritiesStatus_;
  // The system's certificate authorities followed by the extra file, when one is given.
  std::string authorities_;
  TransferEngine engine_;
};

Status CurlTransport::LoadAuthorities(CURL* easy) {
  if (options_.caFile.empty()) return {};
  std::call_once(authoritiesLoaded_, [&] {
    std::ifstream extra(options_.caFile, std::ios::binary);
    std::ostringstream text;
    text << extra.rdbuf();
    if (!extra || text.str().empty()) {
      authoritiesStatus_ = Fail("unable to read the certificate authority file " + fmt::Quote(options_.caFile));
      return;
    }
    char* systemFile = nullptr;
    if (Curl().easy_getinfo(easy, CURLINFO_CAINFO, &systemFile) == CURLE_OK && systemFile) {
      std::ifstream system(systemFile, std::ios::binary);
      std::ostringstream systemText;
      systemText << system.rdbuf();
      authorities_ = systemText.str();
      if (!authorities_.empty() && authorities_.back() != '\n') authorities_ += '\n';
    }
    authorities_ += text.str();
  });
  return authoritiesStatus_;
}

Status CurlTransport::Prepare(Transfer& transfer, const Request& request, const std::string& method) {
  for (const auto& [name, value] : request.headers) {
    // "Name;" is libcurl's way to send a header with an empty value.
    if (!transfer.headerList.Append(value.empty() ? name + ";" : name + ": " + value)) return Fail("out of memory");
  }
  // libcurl would add fields of its own that the caller did not ask for: a
  // 100-continue handshake delaying every POST, a form Content-Type, Accept: */*.
  for (const char* own : {"Expect", "Content-Type", "Accept"}) {
    if (!HasHeader(request.headers, own) && !transfer.headerList.Append(std::string(own) + ":")) {
      return Fail("out of memory");
    }
  }

  CURL* easy = transfer.easy;
  CURLcode setup = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (setup == CURLE_OK) setup = Curl().easy_setopt(easy, option, value);
  };
  set(CURLOPT_PRIVATE, static_cast<void*>(&transfer));
  // Transfers run on whichever sender's thread leads the engine: libcurl must
  // not swap the process's SIGPIPE handler around each call there (its sockets
  // and TLS writes use MSG_NOSIGNAL instead), as libcurl advises for threaded
  // programs.
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_URL, request.url.c_str());
  if (!IsSafeToResend(method)) set(CURLOPT_FRESH_CONNECT, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  // Credentials stay with the host they were given for (libcurl's default, made explicit).
  set(CURLOPT_UNRESTRICTED_AUTH, 0L);
  set(CURLOPT_ERRORBUFFER, transfer.errorText);
  set(CURLOPT_WRITEFUNCTION, &WriteBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
  set(CURLOPT_HEADERFUNCTION, &WriteHeader);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
  set(CURLOPT_HTTPHEADER, transfer.headerList.get());
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, &OnProgress);
  set(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
  // libcurl keeps the connect limit, OnProgress the idle one. Nothing limits
  // the whole transfer: a large download that keeps moving runs to its end.
  // libcurl holds the connect limit in milliseconds in an int, so 24 days is
  // the most it takes; 0 would mean its own default.
  constexpr long kLongestConnectSeconds = 2147483;
  set(CURLOPT_CONNECTTIMEOUT,
      std::clamp(static_cast<long>(transfer.limits.connect.count()), 1L, kLongestConnectSeconds));
  if (!authorities_.empty()) {
    curl_blob blob{const_cast<char*>(authorities_.data()), authorities_.size(), CURL_BLOB_COPY};
    set(CURLOPT_CAINFO_BLOB, &blob);
  } else {
    // The system's bundle file alone, without the directory that holds the
    // same certificates one per file: libcurl keeps a store built from a bundle
    // in the multi handle for every later connection, but builds a store that
    // also searches a directory again for each one (about 20 ms of CPU each).
    // A TLS library without certificate directories (Schannel: Windows' own
    // store) has nothing to drop and says the option is not built in.
    if (setup == CURLE_OK) {
      const CURLcode dropped = Curl().easy_setopt(easy, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
      if (dropped != CURLE_NOT_BUILT_IN) setup = dropped;
    }
  }
  if (method == "HEAD") {
    set(CURLOPT_NOBODY, 1L);
  } else if (method == "POST" || !request.body.empty()) {
    // POST mode: the body goes out whole (NUL bytes included), and a 301, 302 or
    // 303 answer turns the next request into a GET, as browsers do.
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    set(CURLOPT_POSTFIELDS, request.body.data());
    if (method != "POST") set(CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "GET") {
    set(CURLOPT_HTTPGET, 1L);
  } else {
    set(CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  if (setup != CURLE_OK) return Fail(Curl().easy_strerror(setup));
  return {};
}

Result<Response> CurlTransport::SendToSink(const Request& request, const BodySink& sink) {
  // A transport is only made with libcurl loaded; this is the error of a
  // transport made without it (the library is missing).
  if (const Result<CurlLibrary>& curl = SystemCurl(); !curl) return Fail(curl.error().message, ErrorKind::Transport);
  const std::string method = request.method.empty() ? "GET" : request.method;
  if (!IsToken(method)) return Fail("net/http: invalid method " + fmt::Quote(method));

  auto url = ParseURL(request.url);
  if (!url) return std::unexpected(Error(url.error().message, ErrorKind::Transport));
  if (url->scheme != "http" && url->scheme != "https") {
    return std::unexpected(RequestError(request, method, "unsupported protocol scheme " + fmt::Quote(url->scheme)));
  }
  if (url->host.empty()) return std::unexpected(RequestError(request, method, "http: no Host in request URL"));
  for (const auto& [name, value] : request.headers) {
    if (!IsToken(name)) {
      return std::unexpected(RequestError(request, method, "net/http: invalid header field name " + fmt::Quote(name)));
    }
    if (!IsValidHeaderValue(value)) {
      return std::unexpected(
          RequestError(request, method, "net/http: invalid header field value for " + fmt::Quote(name)));
    }
  }

  if (!GlobalInit()) return std::unexpected(RequestError(request, method, "the HTTP library failed to start"));
  Transfer transfer;
  transfer.easy = Curl().easy_init();
  if (!transfer.easy) return std::unexpected(RequestError(request, method, "the HTTP library failed to start"));
  transfer.sink = &sink;
  transfer.stopOnInterrupt = request.stopOnInterrupt;
  transfer.limits = options_.timeLimits.value_or(RunTimeLimits());
  transfer.maxHeldBody = options_.maxHeldBodyBytes;
  if (auto loaded = LoadAuthorities(transfer.easy); !loaded) {
    return std::unexpected(RequestError(request, method, loaded.error().message));
  }
  if (auto prepared = Prepare(transfer, request, method); !prepared) {
    return std::unexpected(RequestError(request, method, prepared.error().message));
  }
  bool started = engine_.Run(transfer);
  if (started && ClosedBeforeAnyByteWent(transfer)) {
    transfer.result = CURLE_OK;
    transfer.errorText[0] = '\0';
    started = engine_.Run(transfer);
  }
  if (!started) return std::unexpected(RequestError(request, method, "the HTTP library failed to start"));

  if (transfer.thrown) std::rethrow_exception(transfer.thrown);
  if (transfer.sinkError) return std::unexpected(*transfer.sinkError);
  if (transfer.interrupted) return std::unexpected(RequestError(request, method, "interrupted"));
  if (auto limit = LimitReason(transfer, request)) {
    return std::unexpected(RequestError(request, method, *limit, ErrorKind::LimitReached));
  }
  if (transfer.result == CURLE_TOO_MANY_REDIRECTS) {
    return std::unexpected(RequestError(request, method, "stopped after " + std::to_string(kMaxRedirects) + " redirects"));
  }
  if (transfer.result != CURLE_OK) {
    return std::unexpected(
        RequestError(request, method, transfer.errorText[0] ? transfer.errorText : Curl().easy_strerror(transfer.result)));
  }
  Response response = std::move(transfer.response);
  Curl().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.status);
  char* effective = nullptr;
  if (Curl().easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
    response.effectiveURL = effective;
  }
  return response;
}

}  // namespace

std::unique_ptr<Transport> NewCurlTransport(const TransportOptions& options) {
  // libcurl (and the TLS library under it) is set up before the transport
  // exists, so that its exit-time clean-up runs after the transport's: a
  // transport that outlives the program's main returns frees its multi handle
  // (connections, TLS sessions) while the TLS library is still there.
  if (SystemCurl()) GlobalInit();
  return std::make_unique<CurlTransport>(options);
}

}  // namespace vantle::http
