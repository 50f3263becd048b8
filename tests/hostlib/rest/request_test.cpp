/*
 * Checks what Build makes of a request: the final URL, the canonical headers and the body, or an
 * error with its message. Nothing is sent, so the host names are plain text. The body has an order
 * of precedence: files give a multipart body that also carries the form values, form values alone
 * give a URL-encoded body, and a custom body counts only when neither is present. Build reads the
 * streams it was given to their end, and it closes file streams, so a request with files on disk
 * can be built once.
 */
#include "hostlib/rest/request.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "support/temp_dir.hpp"

namespace vantle::rest {
namespace {

std::string Header(const http::Request& request, std::string_view name) { return http::HeaderValue(request.headers, name); }

// Reads the boundary back from the header, so that an expected body can be put together around
// whatever value Build chose.
std::string BoundaryOf(const http::Request& request) {
  const std::string type = Header(request, "Content-Type");
  const std::string prefix = "multipart/form-data; boundary=";
  EXPECT_TRUE(type.starts_with(prefix)) << type;
  return type.substr(prefix.size());
}

TEST(CanonicalHeaderKey, PutsNamesInCanonicalForm) {
  // The first letter and each letter after a hyphen become upper case, the others lower case. A
  // name with a space or a non-ASCII byte is not a valid header name and comes back unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"content-type", "Content-Type"}, {"ACCEPT", "Accept"},       {"x-vt-TRACE-id", "X-Vt-Trace-Id"},
      {"www-authenticate", "Www-Authenticate"}, {"-a-", "-A-"},     {"", ""},
      {"bad name", "bad name"},         {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(CanonicalHeaderKey(name), want) << name;
}

TEST(RequestBuild, HeadersAreCanonicalAndSetReplaces) {
  Request request("GET", "http://h/x");
  // Add appends a value, while Set drops the earlier ones whatever their case: "X-two" replaces
  // the "a" stored under "x-two". The later Method call overrides the constructor's GET.
  request.Add("x-one", "1").Add("X-ONE", "2").Add("x-two", "a").Set("X-two", "b").Method("DELETE");
  auto built = request.Build();
  ASSERT_TRUE(built) << built.error().message;
  EXPECT_EQ(built->method, "DELETE");
  EXPECT_EQ(built->headers, (http::Headers{{"X-One", "1"}, {"X-One", "2"}, {"X-Two", "b"}}));
  EXPECT_EQ(built->body, "");
}

TEST(RequestBuild, MergesQueryValuesAfterThoseOfTheURL) {
  struct Case {
    std::string url;
    std::vector<std::pair<std::string, std::string>> query;
    std::string want;
  };
  // Adding a value rewrites the whole query, sorted by name, with the URL's own values first:
  // b=old&a=1 plus b=new and c gives a=1&b=old&b=new&c=x+y, and the fragment stays at the end.
  // With nothing to add, the URL is left alone, so %20 does not turn into a plus sign. An empty
  // URL stays empty even with a query.
  const std::vector<Case> cases = {
      {"http://h/p?b=old&a=1#frag", {{"b", "new"}, {"c", "x y"}}, "http://h/p?a=1&b=old&b=new&c=x+y#frag"},
      {"https://u@h:8/p", {{"q", "&="}}, "https://u@h:8/p?q=%26%3D"},
      {"http://h/p?keep=as%20is", {}, "http://h/p?keep=as%20is"},
      {"", {{"a", "1"}}, ""},
  };
  for (const Case& c : cases) {
    Request request("GET", c.url);
    for (const auto& [k, v] : c.query) request.Query(k, v);
    auto built = request.Build();
    ASSERT_TRUE(built) << built.error().message;
    EXPECT_EQ(built->url, c.want);
  }
}

TEST(RequestBuild, ReportsMalformedURLsAndMethods) {
  Request badURL("GET", "http://h:x/p");
  badURL.Query("a", "1");
  auto built = badURL.Build();
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().message, "parse \"http://h:x/p\": invalid port \":x\" after host");

  // A method must be an HTTP token, which allows neither a space nor a slash. An empty method, as
  // below, means GET.
  auto badMethod = Request("GET /", "http://h/").Build();
  ASSERT_FALSE(badMethod);
  EXPECT_EQ(badMethod.error().message, "net/http: invalid method \"GET /\"");

  auto defaulted = Request("", "http://h/").Build();
  ASSERT_TRUE(defaulted);
  EXPECT_EQ(defaulted->method, "GET");
}

TEST(RequestBuild, FormValuesMakeTheFormBodyOverACustomBody) {
  Request request("POST", "http://h/token");
  // Both of these lose to the form fields added next: the body is dropped and the content type
  // replaced.
  request.Set("Content-Type", "text/plain").Body("ignored");
  request.Field("grant_type", "refresh_token").Field("b", "x y").Field("a", "2").Field("a", "1");
  auto built = request.Build();
  ASSERT_TRUE(built) << built.error().message;
  // Names are sorted, but the values of one name keep their call order, so a=2 stays before a=1.
  EXPECT_EQ(built->body, "a=2&a=1&b=x+y&grant_type=refresh_token");
  EXPECT_EQ(built->headers, (http::Headers{{"Content-Type", "application/x-www-form-urlencoded"}}));
}

TEST(RequestBuild, CustomBodies) {
  struct Case {
    std::string name;
    std::function<void(Request&)> set;
    std::string want;
  };
  // Text and bytes pass through unchecked; the explicit length of 3 keeps the NUL byte inside the
  // string. JSON keeps its insertion order, z before a, and has its HTML characters escaped.
  const std::vector<Case> cases = {
      {"none", [](Request&) {}, ""},
      {"text unchanged", [](Request& r) { r.Body("{not json"); }, "{not json"},
      {"bytes unchanged", [](Request& r) { r.Body(std::string("a\0b", 3)); }, std::string("a\0b", 3)},
      {"stream", [](Request& r) { r.Body(std::make_shared<std::istringstream>("streamed")); }, "streamed"},
      {"json compact", [](Request& r) { r.Body(nlohmann::ordered_json{{"z", "<a&b>"}, {"a", {1, 2.5}}}); },
       "{\"z\":\"\\u003ca\\u0026b\\u003e\",\"a\":[1,2.5]}"},
  };
  for (const Case& c : cases) {
    Request request("POST", "http://h/");
    c.set(request);
    auto built = request.Build();
    ASSERT_TRUE(built) << c.name << ": " << built.error().message;
    EXPECT_EQ(built->body, c.want) << c.name;
    // Build adds no content type for a custom body. The client supplies application/json when it
    // sends the request.
    EXPECT_TRUE(built->headers.empty()) << c.name;
  }
}

TEST(RequestBuild, AValueWithoutJSONFormIsAnInvalidRequest) {
  Request request("POST", "http://h/");
  // NaN has no JSON form, so Build reports an error instead of writing null in its place.
  request.Body(nlohmann::ordered_json{{"n", std::numeric_limits<double>::quiet_NaN()}});
  auto built = request.Build();
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().message, "Invalid JSON request: json: unsupported value: NaN");
}

TEST(RequestBuild, FilesMakeAMultipartBodyWithTheFormValues) {
  Request request("POST", "http://h/upload");
  request.Body("ignored").Field("name", "My \"Api\"");
  // An empty content type falls back to application/octet-stream. Quotes in a file name are
  // escaped with a backslash because the name stands inside quotes in the header; the form value
  // above is written as it is.
  request.File("file", File{"spec \"v1\".yaml", std::make_shared<std::istringstream>("openapi: 3"), ""});
  request.File("file", File{"b.json", std::make_shared<std::istringstream>("{}"), "application/json"});
  auto built = request.Build();
  ASSERT_TRUE(built) << built.error().message;
  const std::string b = BoundaryOf(*built);
  // File parts come before form values, although Field was called first. The closing boundary
  // carries two extra hyphens.
  EXPECT_EQ(built->body,
            "--" + b + "\r\n"
            "Content-Disposition: form-data; name=\"file\"; filename=\"spec \\\"v1\\\".yaml\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n"
            "openapi: 3\r\n"
            "--" + b + "\r\n"
            "Content-Disposition: form-data; name=\"file\"; filename=\"b.json\"\r\n"
            "Content-Type: application/json\r\n\r\n"
            "{}\r\n"
            "--" + b + "\r\n"
            "Content-Disposition: form-data; name=\"name\"\r\n\r\n"
            "My \"Api\"\r\n"
            "--" + b + "--\r\n");
}

TEST(RequestBuild, FileContentsAreClosedOnceTheBodyIsBuilt) {
  corvel::testing::TempDir dir;
  corvel::testing::WriteFile(dir / "a.yaml", "a: 1");
  corvel::testing::WriteFile(dir / "b.yaml", "b: 2");
  // The test keeps its own share of each stream, so that it can still ask after Build whether the
  // file is open.
  auto first = std::make_shared<std::ifstream>(dir / "a.yaml", std::ios::binary);
  auto second = std::make_shared<std::ifstream>(dir / "b.yaml", std::ios::binary);
  Request request("POST", "http://h/upload");
  request.File("file", File{"a.yaml", first, ""}).File("file", File{"b.yaml", second, ""});
  auto built = request.Build();
  ASSERT_TRUE(built) << built.error().message;
  // The blank line in the pattern ends the part's headers, so a match shows that the content
  // follows them directly.
  EXPECT_NE(built->body.find("\r\n\r\na: 1\r\n"), std::string::npos);
  EXPECT_NE(built->body.find("\r\n\r\nb: 2\r\n"), std::string::npos);
  EXPECT_FALSE(first->is_open());
  EXPECT_FALSE(second->is_open());

  // Building again cannot read the closed files: an error, not an empty upload.
  auto again = request.Build();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "unable to read the content of file \"a.yaml\": the file is closed");
}

}  // namespace
}  // namespace vantle::rest
