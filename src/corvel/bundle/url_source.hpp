// Documents fetched from the server that served the root document: relative
// references resolved against the document's URL, read only on the same
// origin and below the root document's folder, through the command's
// transport. Redirects are followed here, hop by hop, each to a place the
// same rules allow, so that no request goes anywhere else.
#pragma once

#include "corvel/bundle/document_source.hpp"
#include "hostlib/http/transport.hpp"
#include "hostlib/http/url.hpp"

namespace corvel::bundle {

// Redirects followed for one document at most.
inline constexpr int kMaxRedirects = 5;

class UrlSource final : public DocumentSource {
 public:
  // `rootURL` is the root document's URL; `transport` must outlive the source.
  UrlSource(std::string rootURL, vantle::http::Transport& transport);

  vantle::Result<std::optional<DocumentAddress>> Locate(const DocumentAddress& from, std::string_view path) override;
  vantle::Result<std::string> Read(const DocumentAddress& document, std::size_t budget) override;

 private:
  // Why `target` (on the root's origin) is no document of the root's, or
  // nothing when it is one; `below` is then its path below the root's folder.
  std::optional<std::string> OutsideFolder(const vantle::http::URL& target, std::string& below) const;
  // Why a redirect to `target` may not be followed, or nothing when it may.
  std::optional<std::string> RedirectRefusal(const vantle::http::URL& target) const;

  std::string rootURL_;
  std::string folder_;  // the decoded path of the root document's folder
  vantle::http::Transport& transport_;
};

}  // namespace corvel::bundle
