#include "hostlib/http/url.hpp"

#include <gtest/gtest.h>

namespace vantle::http {
namespace {

TEST(ParseURL, SplitsThePieces) {
  struct Case {
    std::string text;
    URL want;
  };
  const std::vector<Case> cases = {
      {"https://user:pa%20ss@api.example.com:8443/a/b%2Fc?x=1&y=2#frag",
       {"https", "user:pa%20ss", "api.example.com:8443", "/a/b%2Fc", "x=1&y=2", "frag", true, false}},
      {"http://[::1]:8080/p", {"http", "", "[::1]:8080", "/p", "", "", true, false}},
      {"HTTP://Example.com", {"http", "", "Example.com", "", "", "", true, false}},
      {"http://h/p?", {"http", "", "h", "/p", "", "", true, true}},
      {"api.example.com/path", {"", "", "", "api.example.com/path", "", "", false, false}},
      {"//iam.example.com:8443/x", {"", "", "iam.example.com:8443", "/x", "", "", true, false}},
      {"/oidc/token", {"", "", "", "/oidc/token", "", "", false, false}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = ParseURL(c.text);
    ASSERT_TRUE(url) << url.error().message;
    EXPECT_EQ(url->scheme, c.want.scheme);
    EXPECT_EQ(url->userinfo, c.want.userinfo);
    EXPECT_EQ(url->host, c.want.host);
    EXPECT_EQ(url->path, c.want.path);
    EXPECT_EQ(url->rawQuery, c.want.rawQuery);
    EXPECT_EQ(url->fragment, c.want.fragment);
    EXPECT_EQ(url->hasAuthority, c.want.hasAuthority);
    EXPECT_EQ(url->forceQuery, c.want.forceQuery);
  }
}

TEST(ParseURL, RejectsMalformedText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://[::1/x", "parse \"http://[::1/x\": missing ']' in host"},
      {"http://h:port/", "parse \"http://h:port/\": invalid port \":port\" after host"},
      {"http://h o/", "parse \"http://h o/\": invalid character \" \" in host name"},
      {"http://h/%zz", "parse \"http://h/%zz\": invalid URL escape \"%zz\""},
      {"http://h/x#%g", "parse \"http://h/x#%g\": invalid URL escape \"%g\""},
      {"http://h/\n", "parse \"http://h/\\n\": net/url: invalid control character in URL"},
      {":foo", "parse \":foo\": missing protocol scheme"},
      {"1host:80/x", "parse \"1host:80/x\": first path segment in URL cannot contain colon"},
      {"http://us{er@h/", "parse \"http://us{er@h/\": net/url: invalid userinfo"},
  };
  for (const auto& [text, message] : cases) {
    auto url = ParseURL(text);
    ASSERT_FALSE(url) << text;
    EXPECT_EQ(url.error().message, message);
  }
}

TEST(URLString, RoundTripsAndEscapesStrayBytes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://user@api.example.com:8443/a/b%2Fc?x=1#frag", "https://user@api.example.com:8443/a/b%2Fc?x=1#frag"},
      {"http://[::1]:8080/p?", "http://[::1]:8080/p?"},
      {"http://h/a b\"c", "http://h/a%20b%22c"},
      {"http://h/x#a b", "http://h/x#a%20b"},
      {"http:///x", "http:///x"},
      {"/rel/path?q=1", "/rel/path?q=1"},
  };
  for (const auto& [text, want] : cases) {
    auto url = ParseURL(text);
    ASSERT_TRUE(url) << text;
    EXPECT_EQ(url->String(), want);
  }
  URL built;
  built.scheme = "https";
  built.path = "iam.example.com/path";
  EXPECT_EQ(built.String(), "https:iam.example.com/path");
  built.host = "iam.example.com";
  built.path = "p";
  EXPECT_EQ(built.String(), "https://iam.example.com/p");
}

TEST(Escaping, QueryAndPathEscapes) {
  struct Case {
    std::string text;
    std::string query;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"abc-_.~XYZ09", "abc-_.~XYZ09", "abc-_.~XYZ09"},
      {"a b", "a+b", "a%20b"},
      {"a/b?c#d", "a%2Fb%3Fc%23d", "a%2Fb%3Fc%23d"},
      {"$&+,:;=@", "%24%26%2B%2C%3A%3B%3D%40", "$&+%2C:%3B=@"},
      {"100%", "100%25", "100%25"},
      {"\xc3\xa9", "%C3%A9", "%C3%A9"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QueryEscape(c.text), c.query) << c.text;
    EXPECT_EQ(PathEscape(c.text), c.path) << c.text;
  }
}

TEST(ParseQuery, DecodesPairsAndSkipsBadOnes) {
  const Values values = ParseQuery("a=1&b=x+y&a=2&c&&d=%41%zz&e=%3D&f;g=1&=empty");
  EXPECT_EQ(values, (Values{{"a", {"1", "2"}}, {"b", {"x y"}}, {"c", {""}}, {"e", {"="}}, {"", {"empty"}}}));
  EXPECT_TRUE(ParseQuery("").empty());
}

TEST(EncodeForm, SortsKeysAndKeepsValueOrder) {
  EXPECT_EQ(EncodeForm({{"z", {"2", "1"}}, {"a b", {"x&y"}}, {"B", {""}}}), "B=&a+b=x%26y&z=2&z=1");
  EXPECT_EQ(EncodeForm({}), "");
  EXPECT_EQ(EncodeForm({{"k", {}}}), "");
}

TEST(SameOrigin, SchemeHostAndPort) {
  struct Case {
    std::string a;
    std::string b;
    bool same;
  };
  const std::vector<Case> cases = {
      {"https://svc.example/corvel/api", "https://svc.example/jobs/1/download?x=1", true},
      {"HTTPS://SVC.example", "https://svc.EXAMPLE:443/a", true},
      {"http://svc.example:80/a", "http://svc.example/b", true},
      {"http://127.0.0.1:47080", "http://127.0.0.1:47080/download", true},
      {"https://svc.example", "http://svc.example", false},
      {"https://svc.example", "https://svc.example:8443", false},
      {"https://svc.example", "https://svc.example.evil.example", false},
      {"https://svc.example", "https://evil.example/?https://svc.example", false},
      {"https://svc.example", "https://user@svc.example.evil/", false},
      {"http://127.0.0.1:47080", "http://127.0.0.1:47081", false},
      {"https://svc.example", "/relative/path", false},
      {"https://svc.example", "", false},
      {"https://svc.example", "https://svc.example/%zz", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameOrigin(c.a, c.b), c.same) << c.a << " | " << c.b;
    EXPECT_EQ(SameOrigin(c.b, c.a), c.same) << c.b << " | " << c.a;
  }
}

}  // namespace
}  // namespace vantle::http
