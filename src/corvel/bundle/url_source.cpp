#include "corvel/bundle/url_source.hpp"

#include "corvel/bundle/reference.hpp"
#include "hostlib/common/path.hpp"
#include "hostlib/http/url.hpp"

namespace corvel::bundle {
namespace {

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "/" : path.substr(0, slash + 1);
}

}  // namespace

UrlSource::UrlSource(std::string rootURL, vantle::http::Transport& transport)
    : rootURL_(std::move(rootURL)), transport_(transport) {
  if (auto url = vantle::http::ParseURL(rootURL_)) {
    folder_ = vantle::path::Clean(Folder(PercentDecode(url->path).value_or("/")));
  }
}

vantle::Result<std::optional<DocumentAddress>> UrlSource::Locate(const DocumentAddress& from, std::string_view path) {
  auto base = vantle::http::ParseURL(from.key);
  auto reference = vantle::http::ParseURL(path);
  if (!base || !reference) return vantle::Fail("is not a valid URL reference");

  vantle::http::URL target = *base;
  target.fragment.clear();
  if (reference->hasAuthority) {
    target = *reference;
    target.scheme = base->scheme;
  } else {
    const std::string merged = reference->path.starts_with('/') ? reference->path : Folder(base->path) + reference->path;
    target.path = vantle::path::Clean(merged);
    target.rawQuery = reference->rawQuery;
    target.forceQuery = reference->forceQuery;
  }
  std::string url = target.String();
  // Another server's documents are not ours to read: such a reference stays.
  if (!vantle::http::SameOrigin(url, rootURL_)) return std::optional<DocumentAddress>();

  const std::optional<std::string> decoded = PercentDecode(target.path);
  if (!decoded || folder_.empty() || !vantle::path::IsStrictlyInside(folder_, *decoded)) {
    return vantle::Fail("leaves the folder of the document");
  }
  const std::string below = folder_ == "/" ? decoded->substr(1) : decoded->substr(folder_.size() + 1);
  if (HasHiddenElement(below)) return vantle::Fail("names a hidden file or folder");
  if (!HasDocumentExtension(below)) return vantle::Fail("names a file that is not .yaml, .yml or .json");
  const DocumentFormat format = FormatOfName(below);
  return std::optional<DocumentAddress>(DocumentAddress{url, url, format});
}

vantle::Result<std::string> UrlSource::Read(const DocumentAddress& document, std::size_t budget) {
  vantle::http::Request request;
  request.method = "GET";
  request.url = document.key;
  vantle::Result<vantle::http::Response> response = transport_.Send(request);
  if (!response) return vantle::Fail("names a document that cannot be fetched: " + response.error().message);
  if (response->status != 200) {
    return vantle::Fail("names a document that cannot be fetched: status " + std::to_string(response->status));
  }
  if (!response->effectiveURL.empty() && !vantle::http::SameOrigin(response->effectiveURL, rootURL_)) {
    return vantle::Fail("names a document that is redirected to another server");
  }
  if (response->body.size() > budget) return vantle::Fail(OverBudgetReason());
  return std::move(response->body);
}

}  // namespace corvel::bundle
