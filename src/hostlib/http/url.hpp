// URL pieces: parsing and printing, form and path escaping, form encoding.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hostlib/common/error.hpp"

namespace vantle::http {

// A parsed absolute or relative URL: scheme://userinfo@host/path?query#fragment.
struct URL {
  std::string scheme;    // without "://"; empty for a relative reference
  std::string userinfo;  // without "@"
  std::string host;      // host and port as written
  std::string path;      // as written (escaped form)
  std::string rawQuery;  // without "?"
  std::string fragment;  // without "#"
  bool hasAuthority = false;
  bool forceQuery = false;  // a "?" with nothing after it

  std::string String() const;
};

Result<URL> ParseURL(std::string_view text);

// Whether two absolute URLs name the same origin: scheme, host and port, without
// regard to case and with the scheme's default port written or not. A URL that
// does not parse or names no host is nobody's origin.
bool SameOrigin(std::string_view a, std::string_view b);

// HTML form escaping: space as "+", bytes outside [A-Za-z0-9-_.~] as %XX.
std::string QueryEscape(std::string_view text);
// Escaping of one path segment: "/", "?", "#", space and the like become %XX.
std::string PathEscape(std::string_view segment);

// Values under names, each name's values in the order added.
using Values = std::map<std::string, std::vector<std::string>>;
// Parses a query text ("a=1&b=2") into values; undecodable pairs are skipped.
Values ParseQuery(std::string_view rawQuery);
// Form encoding: keys in ascending byte order, each value as key=value, joined by "&".
std::string EncodeForm(const Values& values);

}  // namespace vantle::http
