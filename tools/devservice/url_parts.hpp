// Splitting of absolute URLs and Host header values into the parts the
// stand-in routes on (lower-case host name without port, path).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvel::devservice {

struct UrlParts {
  std::string scheme;  // lower case, without "://"; empty when the text had none
  std::string host;    // lower case, without port or brackets
  std::string port;    // digits as written; empty when absent
  std::string path;    // "/" when absent
  std::string query;   // without "?"
};

// Accepts "scheme://host[:port][/path][?query]" and, without a scheme,
// "host[:port][/path]" (the form of a Cloud Foundry route).
std::optional<UrlParts> ParseUrl(std::string_view text);

// The host name of a Host header value: port and a trailing dot removed, lower case.
std::string HostNameOf(std::string_view hostHeader);

}  // namespace corvel::devservice
