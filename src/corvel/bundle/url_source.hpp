// Documents fetched from the server that served the root document: relative
// references resolved against the document's URL, read only on the same
// origin and below the root document's folder, through the command's transport.
#pragma once

#include "corvel/bundle/document_source.hpp"
#include "hostlib/http/transport.hpp"

namespace corvel::bundle {

class UrlSource final : public DocumentSource {
 public:
  // `rootURL` is the root document's URL; `transport` must outlive the source.
  UrlSource(std::string rootURL, vantle::http::Transport& transport);

  vantle::Result<std::optional<DocumentAddress>> Locate(const DocumentAddress& from, std::string_view path) override;
  vantle::Result<std::string> Read(const DocumentAddress& document, std::size_t budget) override;

 private:
  std::string rootURL_;
  std::string folder_;  // the decoded path of the root document's folder
  vantle::http::Transport& transport_;
};

}  // namespace corvel::bundle
