#include "corvel/utils/local_fetch.hpp"

#include <array>
#include <optional>
#include <string>

#include "corvel/i18n/translate.hpp"
#include "corvel/utils/bounded_body.hpp"
#include "corvel/utils/format_sniffing.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::utils {

bool IsLocalHost(std::string_view url) {
  static constexpr std::array<std::string_view, 5> localNames{"127.0.0.1", "localhost", "0.0.0.0", "::1",
                                                              "127.0.0.0/8"};
  for (std::string_view name : localNames) {
    if (url.find(name) != std::string_view::npos) return true;
  }
  return false;
}

vantle::Result<LocalSpec> GetSpecFromLocalhost(std::string_view url, vantle::http::Transport& transport) {
  vantle::http::Request request;
  request.method = "GET";
  request.url = std::string(url);
  // Whatever the server sends lands in memory: a document past the limit ends
  // the transfer there and then.
  BoundedBody body(kMaxLocalDocumentBytes,
                   vantle::Error("the document is larger than the limit of " + std::to_string(kMaxLocalDocumentBytes) +
                                     " bytes (256 MiB)",
                                 vantle::ErrorKind::Transport));
  vantle::Result<vantle::http::Response> response = transport.SendToSink(
      request, [&body](const vantle::http::Response& head, std::string_view piece) { return body.Add(head, piece); });
  if (response) response->body = body.Take();
  if (!response) {
    using namespace vantle::terminal;
    return vantle::Fail(corvel::i18n::T("CouldNotGetSpecFromLocalHost_PATH_ERROR",
                                        {{"PATH", vantle::terminal::BoldBlue(url)},
                                         {"ERROR", Colorize(response.error().message, White)}}),
                        vantle::ErrorKind::Transport);
  }
  // The status is not looked at: a server may well serve its document with an
  // unusual status, and the sniffing decides whether the body is usable.
  std::optional<std::string> contentType = ContentTypeFor(url, response->body);
  if (!contentType) return vantle::Fail(corvel::i18n::T("UnknownSwaggerType"));
  return LocalSpec{std::move(response->body), std::move(*contentType)};
}

}  // namespace corvel::utils
