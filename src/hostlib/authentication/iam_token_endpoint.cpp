#include "hostlib/authentication/iam_token_endpoint.hpp"

#include <regex>

#include "hostlib/http/url.hpp"

namespace vantle::authentication {
namespace {

// std::regex matches recursively, one stack frame per character: a text of a
// hundred thousand characters would overflow the stack. No endpoint is this long.
constexpr std::size_t kMaxEndpointLength = 2048;

}  // namespace

std::string IAMTokenEndpoint(std::string_view apiEndpoint) {
  if (apiEndpoint.empty() || apiEndpoint.size() > kMaxEndpointLength) return "";
  // Everything after the optional scheme up to the first dot is the label to replace.
  static const std::regex firstLabel(R"((^https?://)?[^\.]+(\..+)+)");
  static const std::regex hasScheme(R"(^[A-Za-z][A-Za-z0-9+.\-]*://)");
  const std::string replaced =
      std::regex_replace(std::string(apiEndpoint), firstLabel, "$1iam$2", std::regex_constants::format_first_only);

  // A text without a scheme is a host (and maybe port and path), not a relative
  // path: "iam.example:8443" must keep its port rather than read as a scheme.
  const bool schemeless = !std::regex_search(replaced, hasScheme);
  auto url = http::ParseURL(schemeless ? "//" + replaced : replaced);
  if (!url) return "";
  url->scheme = "https";
  return url->String();
}

}  // namespace vantle::authentication
