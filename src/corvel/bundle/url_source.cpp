/*
 * Turns references into URLs and fetches the documents behind them. Locate resolves a reference
 * against the URL of the document holding it and sorts it into an address, a reference to leave
 * alone or an error. Read then fetches an address and follows redirects itself. Both resolve
 * through Resolve and test the path with OutsideFolder against the folder the constructor derived
 * from the root URL, so a redirect is held to the same folder as a reference.
 */
#include "corvel/bundle/url_source.hpp"

#include "corvel/bundle/budget.hpp"
#include "corvel/bundle/reference.hpp"
#include "corvel/utils/bounded_body.hpp"
#include "hostlib/common/path.hpp"

namespace corvel::bundle {
namespace {

// Keeps the trailing slash so that a relative path can be appended: "/api/v1/openapi.yaml" gives
// "/api/v1/".
std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "/" : path.substr(0, slash + 1);
}

// `reference` (a `$ref`'s path or a Location field) resolved against `base`.
vantle::Result<vantle::http::URL> Resolve(const vantle::http::URL& base, std::string_view reference) {
  auto parsed = vantle::http::ParseURL(reference);
  if (!parsed) return std::unexpected(parsed.error());
  vantle::http::URL target = base;
  target.fragment.clear();
  if (!parsed->scheme.empty()) {
    target = *parsed;
  } else if (parsed->hasAuthority) {
    // A reference such as "//host/x.yaml" names a server but no scheme, and takes the scheme of
    // the base.
    target = *parsed;
    target.scheme = base.scheme;
  } else {
    const std::string merged = parsed->path.starts_with('/') ? parsed->path : Folder(base.path) + parsed->path;
    target.path = vantle::path::CleanSlashed(merged);
    // The query comes from the reference alone; one on the base URL is not carried over.
    target.rawQuery = parsed->rawQuery;
    target.forceQuery = parsed->forceQuery;
  }
  target.fragment.clear();
  return target;
}

bool IsRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

}  // namespace

UrlSource::UrlSource(std::string rootURL, vantle::http::Transport& transport)
    : rootURL_(std::move(rootURL)), transport_(transport) {
  // When the root URL does not parse, `folder_` stays empty, and OutsideFolder then refuses every
  // target.
  if (auto url = vantle::http::ParseURL(rootURL_)) {
    folder_ = vantle::path::CleanSlashed(Folder(PercentDecode(url->path).value_or("/")));
  }
}

std::optional<std::string> UrlSource::OutsideFolder(const vantle::http::URL& target, std::string& below) const {
  // The comparison uses the decoded path, as `folder_` is decoded too; otherwise an escaped
  // spelling of the same folder would not match.
  const std::optional<std::string> decoded = PercentDecode(target.path);
  if (!decoded || folder_.empty() || !vantle::path::IsStrictlyInsideSlashed(folder_, *decoded)) {
    return "leaves the folder of the document";
  }
  // `folder_` ends without a slash unless it is "/" itself, hence the two offsets. With "/api/v1"
  // and "/api/v1/schemas/pet.yaml", 8 characters are dropped and "schemas/pet.yaml" is left.
  below = folder_ == "/" ? decoded->substr(1) : decoded->substr(folder_.size() + 1);
  if (HasHiddenElement(below)) return "names a hidden file or folder";
  return std::nullopt;
}

std::optional<std::string> UrlSource::RedirectRefusal(const vantle::http::URL& target) const {
  // The origin has to be tested here because OutsideFolder looks only at the path, which could be
  // the same on another server.
  if (!vantle::http::SameOrigin(target.String(), rootURL_)) return "is on another server";
  std::string below;
  return OutsideFolder(target, below);
}

// An empty optional is not an error: it tells the caller to leave the reference as written. Only a
// bad URL or a refused path on the root's own server fails.
vantle::Result<std::optional<DocumentAddress>> UrlSource::Locate(const DocumentAddress& from, std::string_view path) {
  auto base = vantle::http::ParseURL(from.key);
  if (!base) return vantle::Fail("is not a valid URL reference");
  auto target = Resolve(*base, path);
  if (!target) return vantle::Fail("is not a valid URL reference");
  std::string url = target->String();
  // Another server's documents are not ours to read: such a reference stays.
  if (!vantle::http::SameOrigin(url, rootURL_)) return std::optional<DocumentAddress>();

  std::string below;
  if (auto refused = OutsideFolder(*target, below)) return vantle::Fail(*refused);
  // The format is judged from the decoded path, so a query on the URL has no influence on it.
  const DocumentFormat format = FormatOfName(below);
  return std::optional<DocumentAddress>(DocumentAddress{url, url, format});
}

vantle::Result<std::string> UrlSource::Read(const DocumentAddress& document, std::size_t budget) {
  std::string url = document.key;
  // The count starts at 0 with the first request, so at most six requests are made, and a sixth
  // redirect is an error.
  for (int redirects = 0;; ++redirects) {
    vantle::http::Request request;
    request.method = "GET";
    request.url = url;
    // Each hop is checked before it is requested, which libcurl cannot do.
    request.followRedirects = false;
    utils::BoundedBody body(budget, vantle::Error(Budget::ReadTooLarge()));
    // An answer other than the document ends its transfer at its first byte:
    // only its status and fields matter.
    std::optional<vantle::http::Response> other;
    vantle::Result<vantle::http::Response> response = transport_.SendToSink(
        request, [&](const vantle::http::Response& head, std::string_view piece) -> vantle::Status {
          if (head.status != 200) {
            other = head;
            return vantle::Fail("not the document");
          }
          return body.Add(head, piece);
        });
    // The sink's refusal makes the whole transfer fail. Putting the saved head in place of that
    // error lets the code below read the status and the Location field.
    if (!response && other) response = std::move(*other);
    if (!response) {
      // Running over the budget is no failure to fetch, so its error goes out without the prefix
      // the others get.
      if (body.overLimit()) return std::unexpected(response.error());
      return vantle::Fail("names a document that cannot be fetched: " + response.error().message);
    }

    const std::string location = vantle::http::HeaderValue(response->headers, "Location");
    // A redirect without a Location falls through to the status check and is reported as a failed
    // fetch.
    if (IsRedirect(response->status) && !location.empty()) {
      if (redirects == kMaxRedirects) {
        return vantle::Fail("is redirected more than " + std::to_string(kMaxRedirects) + " times");
      }
      const auto current = vantle::http::ParseURL(url);
      vantle::Result<vantle::http::URL> target = vantle::Fail("no URL");
      // Location is resolved against the URL just requested, not the document's first one, so
      // relative redirects stay correct over several hops.
      if (current) target = Resolve(*current, location);
      if (!target) return vantle::Fail("is redirected to '" + location + "', which is not a valid URL");
      if (auto refused = RedirectRefusal(*target)) {
        return vantle::Fail("is redirected to '" + target->String() + "', which " + *refused);
      }
      url = target->String();
      continue;
    }
    if (response->status != 200) {
      return vantle::Fail("names a document that cannot be fetched: status " + std::to_string(response->status));
    }
    return body.Take();
  }
}

}  // namespace corvel::bundle
