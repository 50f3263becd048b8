/*
 * Breaks a URL or a Host header value into parts by cutting at delimiters, without checking that
 * the characters between them are valid. ParseUrl peels off scheme and fragment, then hands the
 * authority to SplitAuthority, which HostNameOf uses as well, so both give the same host for the
 * same authority.
 */
#include "url_parts.hpp"

#include <algorithm>
#include <cctype>

namespace corvel::devservice {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Splits "host[:port]" or "[v6]:port" into its host and port.
void SplitAuthority(std::string_view authority, std::string& host, std::string& port) {
  // A bracketed IPv6 address holds colons of its own, so the port is sought only after the
  // bracket: "[::1]:8080" gives "::1" and "8080".
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    host = Lower(authority.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    if (close != std::string_view::npos && close + 1 < authority.size() && authority[close + 1] == ':') {
      port = std::string(authority.substr(close + 2));
    }
    return;
  }
  const std::size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos) {
    host = Lower(authority);
  } else {
    host = Lower(authority.substr(0, colon));
    port = std::string(authority.substr(colon + 1));
  }
  // Done after the port is cut off, so "example.com.:443" also ends up as "example.com".
  if (!host.empty() && host.back() == '.') host.pop_back();
}

}  // namespace

std::optional<UrlParts> ParseUrl(std::string_view text) {
  UrlParts parts;
  const std::size_t schemeEnd = text.find("://");
  if (schemeEnd != std::string_view::npos) {
    parts.scheme = Lower(text.substr(0, schemeEnd));
    text.remove_prefix(schemeEnd + 3);
  }
  const std::size_t fragment = text.find('#');
  if (fragment != std::string_view::npos) text = text.substr(0, fragment);
  const std::size_t authorityEnd = text.find_first_of("/?");
  SplitAuthority(text.substr(0, authorityEnd), parts.host, parts.port);
  if (parts.host.empty()) return std::nullopt;
  std::string_view rest = authorityEnd == std::string_view::npos ? std::string_view{} : text.substr(authorityEnd);
  const std::size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    parts.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  // The query is already gone here, so "example.com?x=1" leaves nothing and gets the path "/".
  parts.path = rest.empty() ? "/" : std::string(rest);
  return parts;
}

std::string HostNameOf(std::string_view hostHeader) {
  std::string host;
  std::string port;
  SplitAuthority(hostHeader, host, port);
  return host;
}

}  // namespace corvel::devservice
