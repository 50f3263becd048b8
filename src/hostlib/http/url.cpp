/*
 * Parses URLs into parts, writes them back, compares origins, and converts query strings and form
 * bodies. ParseURL cuts off the fragment, then ParseWithoutFragment takes scheme, query, authority
 * and path from what is left. Apart from the lowercased scheme, the parts stay as written, escapes
 * included, and URL::String escapes only stray bytes of the path and fragment. Decoding happens in
 * ParseQuery alone. Parse failures are errors of kind Decode, which ParseURL wraps with the text
 * that failed.
 */
#include "hostlib/http/url.hpp"

#include <cctype>
#include <optional>

#include "hostlib/common/ascii_case.hpp"
#include "hostlib/common/format.hpp"
#include "hostlib/http/percent_decoding.hpp"

namespace vantle::http {
namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

// Plain comparisons keep the answer independent of the locale, which std::isalnum would not.
bool IsAlnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool IsUnreserved(unsigned char c) { return IsAlnum(c) || c == '-' || c == '_' || c == '.' || c == '~'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The high half comes first: byte 0x2F is written "%2F". The parameter must stay unsigned, since a
// negative value would index outside the table.
void AppendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kUpperHex[c >> 4];
  out += kUpperHex[c & 15];
}

// The parser's own error, before it is wrapped with the text that failed.
Error EscapeError(std::string_view text, std::size_t at) {
  // substr stops at the end of the text, so a cut-off "%4" is quoted as just those two characters.
  return Error("invalid URL escape " + fmt::Quote(text.substr(at, 3)), ErrorKind::Decode);
}

// Checks that every "%" starts a valid escape.
std::optional<Error> CheckEscapes(std::string_view text) {
  // A valid escape is skipped whole. The next search may begin at the very end of the text, where
  // find returns npos.
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 3)) {
    if (!EscapeAt(text, at)) return EscapeError(text, at);
  }
  return std::nullopt;
}

// Characters a host name may hold besides letters and digits; anything else has
// no place there and would change what the URL points at.
bool IsHostCharacter(unsigned char c) {
  // Bytes from 0x80 up pass, so a host name in UTF-8 may stand unescaped.
  if (c >= 0x80 || IsUnreserved(c)) return true;
  switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',':
    case ';': case '=': case ':': case '[': case ']': case '<': case '>': case '"':
      return true;
    default:
      return false;
  }
}

// Tests the form and not the range: "", ":" and ":99999" pass, ":80a" does not.
bool ValidOptionalPort(std::string_view colonPort) {
  if (colonPort.empty()) return true;
  if (colonPort[0] != ':') return false;
  for (char c : colonPort.substr(1)) {
    if (!IsDigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::optional<Error> CheckHost(std::string_view host) {
  std::string_view colonPort;
  // Colons inside the brackets belong to the address, so the port is looked for only after the
  // last ']': "[::1]:8080" gives ":8080".
  if (host.starts_with('[')) {
    const std::size_t close = host.rfind(']');
    if (close == std::string_view::npos) return Error("missing ']' in host", ErrorKind::Decode);
    colonPort = host.substr(close + 1);
  } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    colonPort = host.substr(colon);
  }
  if (!ValidOptionalPort(colonPort)) {
    return Error("invalid port " + fmt::Quote(colonPort) + " after host", ErrorKind::Decode);
  }
  for (std::size_t i = 0; i < host.size(); ++i) {
    const auto c = static_cast<unsigned char>(host[i]);
    if (c == '%') {
      // Only escapes of non-ASCII bytes (and "%25", the zone separator) belong in a host.
      if (!EscapeAt(host, i) || (HexDigitValue(host[i + 1]) < 8 && host.substr(i, 3) != "%25")) {
        // "%C3" passes because its first digit is 12, while "%41" ends here: it is a whole escape,
        // but 4 is below 8.
        return EscapeError(host, i);
      }
      i += 2;
    } else if (!IsHostCharacter(c)) {
      return Error("invalid character " + fmt::Quote(host.substr(i, 1)) + " in host name", ErrorKind::Decode);
    }
  }
  return std::nullopt;
}

// A '%' passes here by itself; the caller runs CheckEscapes afterwards to see that an escape
// follows. '@' may occur because the authority is split at its last one.
bool ValidUserinfo(std::string_view userinfo) {
  for (char ch : userinfo) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) continue;
    switch (c) {
      case ':': case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+':
      case ',': case ';': case '=': case '%': case '@':
        continue;
      default:
        return false;
    }
  }
  return true;
}

// Splits "scheme:rest"; a text whose first ':' is not preceded by a valid scheme has none.
Result<std::pair<std::string, std::string_view>> SplitScheme(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
    // These may follow the first letter but not begin a scheme: "h2+x:y" has the scheme "h2+x",
    // "1a:b" has none.
    if (IsDigit(c) || c == '+' || c == '-' || c == '.') {
      if (i == 0) break;
      continue;
    }
    if (c == ':') {
      if (i == 0) return std::unexpected(Error("missing protocol scheme", ErrorKind::Decode));
      // The remainder is a view into `text`, so it must not outlive the caller's string.
      return std::pair<std::string, std::string_view>(ToLowerASCII(text.substr(0, i)), text.substr(i + 1));
    }
    break;
  }
  return std::pair<std::string, std::string_view>(std::string(), text);
}

// The order of the steps matters. The query has to be gone before the authority and path are read,
// or a '/', '@' or ':' behind the '?' would be taken for part of them.
Result<URL> ParseWithoutFragment(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return std::unexpected(Error("net/url: invalid control character in URL", ErrorKind::Decode));
    }
  }
  URL url;
  auto split = SplitScheme(text);
  if (!split) return std::unexpected(split.error());
  url.scheme = std::move(split->first);
  std::string_view rest = split->second;

  if (rest.ends_with('?') && rest.find('?') == rest.size() - 1) {
    url.forceQuery = true;
    rest.remove_suffix(1);
  } else if (const std::size_t q = rest.find('?'); q != std::string_view::npos) {
    url.rawQuery = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }

  // "1a:b/c" is refused here because SplitScheme found no scheme in it; "a/b:c" passes, its colon
  // being in the second segment.
  if (!rest.starts_with('/') && url.scheme.empty()) {
    const std::string_view segment = rest.substr(0, rest.find('/'));
    if (segment.find(':') != std::string_view::npos) {
      return std::unexpected(Error("first path segment in URL cannot contain colon", ErrorKind::Decode));
    }
  }
  if (rest.starts_with("//") && (!url.scheme.empty() || !rest.starts_with("///"))) {
    std::string_view authority = rest.substr(2);
    rest = {};
    if (const std::size_t slash = authority.find('/'); slash != std::string_view::npos) {
      rest = authority.substr(slash);
      authority = authority.substr(0, slash);
    }
    std::string_view host = authority;
    // The last '@' divides: "u@x@h" gives the userinfo "u@x" and the host "h".
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      host = authority.substr(at + 1);
      const std::string_view userinfo = authority.substr(0, at);
      if (auto error = CheckHost(host)) return std::unexpected(*error);
      if (!ValidUserinfo(userinfo)) return std::unexpected(Error("net/url: invalid userinfo", ErrorKind::Decode));
      if (auto error = CheckEscapes(userinfo)) return std::unexpected(*error);
      url.userinfo = std::string(userinfo);
    } else if (auto error = CheckHost(host)) {
      return std::unexpected(*error);
    }
    url.host = std::string(host);
    url.hasAuthority = true;
  }
  // Only the path is checked at this point. Escapes in the query are left to ParseQuery, which
  // drops a pair it cannot decode.
  if (auto error = CheckEscapes(rest)) return std::unexpected(*error);
  url.path = std::string(rest);
  return url;
}

// The written form with every byte that has no place there escaped; valid escapes stay.
std::string EscapeStray(std::string_view written, bool fragment) {
  std::string out;
  out.reserve(written.size());
  for (char ch : written) {
    const auto c = static_cast<unsigned char>(ch);
    bool keep = IsUnreserved(c);
    switch (c) {
      case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',':
      case ';': case '=': case ':': case '@': case '[': case ']': case '%': case '/':
        // '%' has to stay, or "%20" would come out as "%2520". A path or fragment set by hand must
        // therefore be in escaped form already.
        keep = true;
        break;
      case '?':
        // In a path a '?' would start the query, so it becomes "%3F"; inside a fragment it has no
        // such meaning.
        keep = fragment;
        break;
      default:
        break;
    }
    if (keep) {
      out += ch;
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

Result<std::string> QueryUnescape(std::string_view text) {
  auto decoded = PercentDecode(text, PlusSign::Space);
  // The error value of PercentDecode is the offset of the bad '%', from which EscapeError cuts the
  // piece to quote.
  if (!decoded) return std::unexpected(EscapeError(text, decoded.error()));
  return std::move(*decoded);
}

}  // namespace

std::string URL::String() const {
  std::string out;
  if (!scheme.empty()) out += scheme + ":";
  // The other two tests cover a URL whose host or userinfo was set without the flag.
  const bool authority = hasAuthority || !host.empty() || !userinfo.empty();
  if (authority) {
    out += "//";
    if (!userinfo.empty()) out += userinfo + "@";
    out += host;
  }
  const std::string escapedPath = EscapeStray(path, false);
  // Without this slash, host "h" and path "x" would run together as "hx".
  if (!escapedPath.empty() && escapedPath[0] != '/' && !host.empty()) out += '/';
  if (out.empty()) {
    // A colon in the first segment of a relative path would read as a scheme.
    const std::string_view segment = std::string_view(escapedPath).substr(0, escapedPath.find('/'));
    if (segment.find(':') != std::string_view::npos) out += "./";
  }
  out += escapedPath;
  // The query is written as it stands, unlike path and fragment, so whoever sets rawQuery must
  // have escaped it, as EncodeForm does.
  if (forceQuery || !rawQuery.empty()) out += "?" + rawQuery;
  if (!fragment.empty()) out += "#" + EscapeStray(fragment, true);
  return out;
}

Result<URL> ParseURL(std::string_view text) {
  // The first '#' is found before anything else is split, so a '?' or '@' behind it belongs to the
  // fragment.
  const std::size_t hash = text.find('#');
  const std::string_view withoutFragment = text.substr(0, hash);
  auto url = ParseWithoutFragment(withoutFragment);
  if (!url) {
    return std::unexpected(Error("parse " + fmt::Quote(withoutFragment) + ": " + url.error().message, ErrorKind::Decode));
  }
  if (hash != std::string_view::npos) {
    const std::string_view fragment = text.substr(hash + 1);
    if (auto error = CheckEscapes(fragment)) {
      return std::unexpected(Error("parse " + fmt::Quote(text) + ": " + error->message, ErrorKind::Decode));
    }
    url->fragment = std::string(fragment);
  }
  return url;
}

namespace {

// The host still carries its port here, while userinfo, path and query play no part in the
// comparison.
std::string OriginOf(const URL& url) {
  struct DefaultPort {
    std::string_view scheme;
    std::string_view port;
  };
  static constexpr DefaultPort kDefaultPorts[] = {{"http", ":80"}, {"https", ":443"}};
  const std::string scheme = ToLowerASCII(url.scheme);
  std::string host = ToLowerASCII(url.host);
  for (const auto& [name, port] : kDefaultPorts) {
    if (scheme == name && host.ends_with(port)) host.resize(host.size() - port.size());
  }
  return scheme + "://" + host;
}

}  // namespace

bool SameOrigin(std::string_view a, std::string_view b) {
  const auto first = ParseURL(a);
  const auto second = ParseURL(b);
  // A text that does not parse or has no host matches nothing, not even itself.
  if (!first || !second || first->host.empty() || second->host.empty()) return false;
  return OriginOf(*first) == OriginOf(*second);
}

// A '+' in the text must become "%2B", because QueryUnescape reads a bare one as a space: "a b+c"
// gives "a+b%2Bc".
std::string QueryEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

// Takes one unescaped segment. '/' and '%' are escaped, so "a/b%" gives "a%2Fb%25" and cannot
// split into two segments; a space becomes "%20", not '+'.
std::string PathEscape(std::string_view segment) {
  std::string out;
  out.reserve(segment.size());
  for (char ch : segment) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '$': case '&': case '+': case ':': case '=': case '@':
        out += ch;
        continue;
      default:
        break;
    }
    if (IsUnreserved(c)) {
      out += ch;
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

// Never fails: a pair that cannot be decoded is left out and the others stay. Repeated keys gather
// their values in order, so "a=1&b&a=2" gives a the values "1" and "2", and b one empty value.
Values ParseQuery(std::string_view rawQuery) {
  Values values;
  while (!rawQuery.empty()) {
    const std::size_t amp = rawQuery.find('&');
    std::string_view pair = rawQuery.substr(0, amp);
    rawQuery = amp == std::string_view::npos ? std::string_view() : rawQuery.substr(amp + 1);
    // A ";" separator is ambiguous between servers; such pairs are dropped.
    if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
    // The first '=' divides, so "a=b=c" has the value "b=c".
    const std::size_t eq = pair.find('=');
    auto key = QueryUnescape(pair.substr(0, eq));
    if (!key) continue;
    auto value = QueryUnescape(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    if (!value) continue;
    values[*key].push_back(std::move(*value));
  }
  return values;
}

// A key with an empty list writes nothing, while one empty value writes "key=".
std::string EncodeForm(const Values& values) {
  std::string out;
  for (const auto& [key, list] : values) {
    const std::string escapedKey = QueryEscape(key);
    for (const auto& value : list) {
      // An empty `out` marks the first pair reliably, since even an empty key and value write a
      // '='.
      if (!out.empty()) out += '&';
      out += escapedKey;
      out += '=';
      out += QueryEscape(value);
    }
  }
  return out;
}

}  // namespace vantle::http
