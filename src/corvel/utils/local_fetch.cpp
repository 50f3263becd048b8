#include "corvel/utils/local_fetch.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "corvel/i18n/translate.hpp"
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

namespace {

// A body gathered in blocks of 1 MiB: a string grown by doubling would hold up to
// twice the document, and a block handed back to the system as soon as it has
// been copied out keeps the final copy from doubling the peak either.
class BlockBody {
 public:
  vantle::Status Add(std::string_view piece) {
    size_ += piece.size();
    if (size_ > kMaxLocalDocumentBytes) {
      return vantle::Fail("the document is larger than the limit of " + std::to_string(kMaxLocalDocumentBytes) +
                              " bytes (256 MiB)",
                          vantle::ErrorKind::Transport);
    }
    while (!piece.empty()) {
      if (blocks_.empty() || blocks_.back().size() == kBlock) blocks_.emplace_back().reserve(kBlock);
      const std::size_t taken = std::min(piece.size(), kBlock - blocks_.back().size());
      blocks_.back().append(piece.substr(0, taken));
      piece.remove_prefix(taken);
    }
    return {};
  }

  std::string Take() {
    std::string body;
    body.reserve(size_);
    for (auto& block : blocks_) {
      body += block;
      std::string().swap(block);
    }
    blocks_.clear();
    return body;
  }

 private:
  static constexpr std::size_t kBlock = 1u << 20;
  std::vector<std::string> blocks_;
  std::size_t size_ = 0;
};

}  // namespace

vantle::Result<LocalSpec> GetSpecFromLocalhost(std::string_view url, vantle::http::Transport& transport) {
  vantle::http::Request request;
  request.method = "GET";
  request.url = std::string(url);
  // Whatever the server sends lands in memory: a document past the limit ends
  // the transfer there and then.
  BlockBody body;
  vantle::Result<vantle::http::Response> response = transport.SendToSink(
      request, [&body](const vantle::http::Response&, std::string_view piece) { return body.Add(piece); });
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
