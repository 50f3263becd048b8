// The libcurl side of the transport. libcurl is the system's, called through
// the table of curl_library.hpp and loaded when the first request is sent.

#include <cctype>
#include <fstream>
#include <sstream>

#include "hostlib/common/format.hpp"
#include "hostlib/http/curl_library.hpp"
#include "hostlib/http/transport.hpp"
#include "hostlib/http/url.hpp"

namespace vantle::http {
namespace {

constexpr long kMaxRedirects = 10;

// libcurl's global state is set up once, on the first request of the run.
bool GlobalInit(const CurlLibrary& curl) {
  static const bool ok = curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ok;
}

bool IsTokenChar(unsigned char c) {
  if (std::isalnum(c)) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-':
    case '.': case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsTokenChar(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// A header value may not hold control characters (a line break would start a
// header or a request of its own); horizontal tab is the one allowed.
bool IsValidHeaderValue(std::string_view value) {
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  }
  return true;
}

bool HasHeader(const Headers& headers, std::string_view name) {
  for (const auto& field : headers) {
    if (field.first.size() == name.size() &&
        std::equal(name.begin(), name.end(), field.first.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return true;
    }
  }
  return false;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// "POST" becomes "Post", the way failed requests are named in messages.
std::string OperationName(std::string_view method) {
  std::string name(method);
  for (std::size_t i = 1; i < name.size(); ++i) name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  return name;
}

Error RequestError(const Request& request, std::string_view method, const std::string& reason) {
  return Error(OperationName(method) + " " + fmt::Quote(request.url) + ": " + reason, ErrorKind::Transport);
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Keeps the header fields of the last response only: each status line (of a
// redirect, an interim 1xx or the final answer) starts the list afresh.
size_t WriteHeader(char* data, size_t size, size_t count, void* user) {
  auto& headers = *static_cast<Headers*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    headers.clear();
  } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    if (!headers.empty() && !Trim(line).empty()) {
      headers.back().second += " ";
      headers.back().second += Trim(line);
    }
  } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    headers.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
  }
  return size * count;
}

class HeaderList {
 public:
  explicit HeaderList(const CurlLibrary& curl) : curl_(curl) {}
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  ~HeaderList() { curl_.slist_free_all(list_); }

  bool Append(const std::string& line) {
    curl_slist* next = curl_.slist_append(list_, line.c_str());
    if (!next) return false;
    list_ = next;
    return true;
  }
  curl_slist* get() const { return list_; }

 private:
  const CurlLibrary& curl_;
  curl_slist* list_ = nullptr;
};

class CurlTransport final : public Transport {
 public:
  CurlTransport(const CurlLibrary& curl, TransportOptions options) : curl_(curl), options_(std::move(options)) {}
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;
  ~CurlTransport() override {
    if (handle_) curl_.easy_cleanup(handle_);
  }

  Result<Response> Send(const Request& request) override;

 private:
  Status Prepare(const Request& request, std::string_view method);
  Status LoadAuthorities();

  const CurlLibrary& curl_;
  TransportOptions options_;
  // One handle for every request: libcurl keeps its connections (and TLS
  // sessions) in it, so requests to the same server reuse them.
  CURL* handle_ = nullptr;
  // The system's certificate authorities followed by the extra file, when one is given.
  std::string authorities_;
};

Status CurlTransport::LoadAuthorities() {
  if (options_.caFile.empty() || !authorities_.empty()) return {};
  std::ifstream extra(options_.caFile, std::ios::binary);
  std::ostringstream text;
  text << extra.rdbuf();
  if (!extra || text.str().empty()) {
    return Fail("unable to read the certificate authority file " + fmt::Quote(options_.caFile));
  }
  char* systemFile = nullptr;
  if (curl_.easy_getinfo(handle_, CURLINFO_CAINFO, &systemFile) == CURLE_OK && systemFile) {
    std::ifstream system(systemFile, std::ios::binary);
    std::ostringstream systemText;
    systemText << system.rdbuf();
    authorities_ = systemText.str();
    if (!authorities_.empty() && authorities_.back() != '\n') authorities_ += '\n';
  }
  authorities_ += text.str();
  return {};
}

Result<Response> CurlTransport::Send(const Request& request) {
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

  if (!GlobalInit(curl_)) return std::unexpected(RequestError(request, method, "the HTTP library failed to start"));
  if (!handle_) {
    handle_ = curl_.easy_init();
    if (!handle_) return std::unexpected(RequestError(request, method, "the HTTP library failed to start"));
  }
  curl_.easy_reset(handle_);  // options go; connections, sessions and DNS cache stay
  if (auto loaded = LoadAuthorities(); !loaded) return std::unexpected(RequestError(request, method, loaded.error().message));

  HeaderList headerList(curl_);
  bool listOk = true;
  for (const auto& [name, value] : request.headers) {
    // "Name;" is libcurl's way to send a header with an empty value.
    listOk = listOk && headerList.Append(value.empty() ? name + ";" : name + ": " + value);
  }
  // libcurl would add fields of its own that the caller did not ask for: a
  // 100-continue handshake delaying every POST, a form Content-Type, Accept: */*.
  for (const char* own : {"Expect", "Content-Type", "Accept"}) {
    if (!HasHeader(request.headers, own)) listOk = listOk && headerList.Append(std::string(own) + ":");
  }
  if (!listOk) return std::unexpected(RequestError(request, method, "out of memory"));

  Response response;
  char errorText[CURL_ERROR_SIZE] = {};
  CURLcode setup = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (setup == CURLE_OK) setup = curl_.easy_setopt(handle_, option, value);
  };
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  // Credentials stay with the host they were given for (libcurl's default, made explicit).
  set(CURLOPT_UNRESTRICTED_AUTH, 0L);
  set(CURLOPT_ERRORBUFFER, errorText);
  set(CURLOPT_WRITEFUNCTION, &WriteBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&response.body));
  set(CURLOPT_HEADERFUNCTION, &WriteHeader);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&response.headers));
  set(CURLOPT_HTTPHEADER, headerList.get());
  if (!authorities_.empty()) {
    curl_blob blob{const_cast<char*>(authorities_.data()), authorities_.size(), CURL_BLOB_COPY};
    set(CURLOPT_CAINFO_BLOB, &blob);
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
  if (setup != CURLE_OK) return std::unexpected(RequestError(request, method, curl_.easy_strerror(setup)));

  const CURLcode result = curl_.easy_perform(handle_);
  if (result == CURLE_TOO_MANY_REDIRECTS) {
    return std::unexpected(RequestError(request, method, "stopped after " + std::to_string(kMaxRedirects) + " redirects"));
  }
  if (result != CURLE_OK) {
    return std::unexpected(RequestError(request, method, errorText[0] ? errorText : curl_.easy_strerror(result)));
  }
  curl_.easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &response.status);
  char* effective = nullptr;
  if (curl_.easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
    response.effectiveURL = effective;
  }
  return response;
}

// Loads libcurl when the first request is sent rather than when a client is
// made: a run that ends before its first request never loads it. Without the
// library every request fails with the message that says what to install.
class FirstUseTransport final : public Transport {
 public:
  explicit FirstUseTransport(TransportOptions options) : options_(std::move(options)) {}

  Result<Response> Send(const Request& request) override {
    if (!transport_) {
      const Result<CurlLibrary>& curl = SystemCurl();
      if (!curl) return Fail(curl.error().message, ErrorKind::Transport);
      transport_ = std::make_unique<CurlTransport>(*curl, options_);
    }
    return transport_->Send(request);
  }

 private:
  TransportOptions options_;
  std::unique_ptr<CurlTransport> transport_;
};

}  // namespace

std::unique_ptr<Transport> NewCurlTransport(const TransportOptions& options) {
  return std::make_unique<FirstUseTransport>(options);
}

}  // namespace vantle::http
