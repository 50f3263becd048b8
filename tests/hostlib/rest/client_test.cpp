/*
 * Sends HTTP requests through the curl transport to a test server and checks which headers go out
 * and how replies are sorted into records, byte sinks and errors. A Reply can hold a response, an
 * error or both: a reply that cannot be decoded gives both, while a request that cannot be built
 * or sent gives an error alone. An error status is not an error in the Reply when its body fits
 * the error record. Targets write into variables of the test, which must outlive the call to Do.
 */
#include "hostlib/rest/client.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "hostlib/common/json_reader.hpp"
#include "hostlib/http/test_server.hpp"

namespace vantle::rest {
namespace {

using corvel::testing::RequestLog;
using corvel::testing::SeenHeader;
using corvel::testing::TestServer;

struct Record {
  std::string code;
};

// The target captures the record by reference, so the record must live until Do has returned. The
// reader's status is passed back as the result, which is how a field of the wrong type, such as a
// number for code, becomes a decoding failure.
Target Into(Record& record) {
  return Target::Record([&record](const nlohmann::ordered_json& value) {
    json::FieldReader reader(value, "Record");
    reader.Read("code", record.code);
    return reader.status();
  });
}

// /echo records the request; /reply answers with the status and body that its query asks for.
class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server->Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      log.Add(req);
      res.set_content("{}", "application/json");
    });
    server->Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      log.Add(req);
      res.set_content("{}", "application/json");
    });
    server->Get("/reply", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.get_param_value("status"));
      // HTTP allows no body in a 204 reply, so none is set, whatever the query asks for.
      if (res.status != 204) res.set_content(req.get_param_value("body"), "application/json");
    });
    // Started last, once the routes above are registered.
    server.Start();
  }

  Reply Ask(int status, const std::string& body, const Target& respV, const Target& errV) {
    Request request("GET", server.URL() + "/reply");
    request.Query("status", std::to_string(status)).Query("body", body);
    return client.Do(request, respV, errV);
  }

  TestServer server;
  RequestLog log;
  std::unique_ptr<http::Transport> transport = http::NewCurlTransport();
  // The client gets a bare pointer, so transport is declared first: it is built before the client
  // and destroyed after it.
  Client client{transport.get(), {}};
};

TEST_F(ClientTest, SendsTheFormBodyWithDefaultHeaders) {
  client.DefaultHeader = {{"x-default", {"d1", "d2"}}, {"Authorization", {"Basic default"}}};
  // The URL already carries a=1. The Query call below adds a second value for the same name
  // instead of replacing the first.
  Request request("POST", server.URL() + "/echo?a=1");
  request.Set("Authorization", "Basic given").Query("a", "2").Field("scope", "").Field("grant_type", "refresh_token");
  const Reply reply = client.Do(request);
  ASSERT_FALSE(reply.error) << reply.error->message;
  ASSERT_TRUE(reply.response);
  EXPECT_EQ(reply.response->status, 200);

  const auto seen = log.Last();
  EXPECT_EQ(seen.query, "a=1&a=2");
  // Fields are sorted by name, not kept in call order, and an empty value is still sent as
  // "scope=".
  EXPECT_EQ(seen.body, "grant_type=refresh_token&scope=");
  EXPECT_EQ(SeenHeader(seen, "Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(SeenHeader(seen, "Accept"), "application/json");
  // A header set on the request replaces the client's default of that name, so "Basic default" is
  // not sent.
  EXPECT_EQ(SeenHeader(seen, "Authorization"), "Basic given");
  // A default with several values goes out as separate header entries, in their given order.
  const auto defaults = seen.headers.equal_range("X-Default");
  std::vector<std::string> values;
  for (auto it = defaults.first; it != defaults.second; ++it) values.push_back(it->second);
  EXPECT_EQ(values, (std::vector<std::string>{"d1", "d2"}));
}

TEST_F(ClientTest, ContentTypeAndAcceptDefaultToJSONUnlessSet) {
  struct Case {
    std::optional<std::string> contentType;
    std::optional<std::string> accept;
  };
  // An empty string counts as not set: the last case sets both headers to "" and still expects
  // application/json for each.
  for (const Case& c : std::vector<Case>{{std::nullopt, std::nullopt}, {"text/plain", "application/xml"}, {"", ""}}) {
    Request request("POST", server.URL() + "/echo");
    request.Body("raw text");
    if (c.contentType) request.Set("Content-Type", *c.contentType);
    if (c.accept) request.Set("Accept", *c.accept);
    const Reply reply = client.Do(request);
    ASSERT_FALSE(reply.error) << reply.error->message;
    const auto seen = log.Last();
    EXPECT_EQ(seen.body, "raw text");
    const auto given = [](const std::optional<std::string>& v) { return v && !v->empty(); };
    EXPECT_EQ(SeenHeader(seen, "Content-Type"), given(c.contentType) ? *c.contentType : "application/json");
    EXPECT_EQ(SeenHeader(seen, "Accept"), given(c.accept) ? *c.accept : "application/json");
  }
}

TEST_F(ClientTest, ErrorRepliesDecodeIntoTheErrorRecordOrBecomeErrorResponses) {
  struct Case {
    int status;
    std::string body;
    bool withErrV;
    std::string wantError;  // "" for none
    std::string wantCode;
  };
  // An error body is accepted only if it is a single JSON value that fits the record; "{}" is
  // enough and leaves the code empty. Otherwise the message quotes the status and the raw body.
  // For "{} {}" the first value alone would fit, but the trailing second one makes the whole body
  // count as undecodable.
  const std::vector<Case> cases = {
      {404, R"({"code":"E1"})", true, "", "E1"},
      {400, "{}", true, "", ""},
      {500, "not json", true, "Error response from server. Status code: 500; message: not json", ""},
      {502, "", true, "Error response from server. Status code: 502; message: ", ""},
      {401, R"({"code":"E1"})", false, R"(Error response from server. Status code: 401; message: {"code":"E1"})", ""},
      {400, "[1]", true, "Error response from server. Status code: 400; message: [1]", ""},
      {400, R"({"code":5})", true, R"(Error response from server. Status code: 400; message: {"code":5})", ""},
      {400, "{} {}", true, "Error response from server. Status code: 400; message: {} {}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    Record success;
    Record failure;
    // An empty Target means there is no error record, so even well-formed JSON, as in the 401
    // case, ends up as raw text in the message.
    const Reply reply = Ask(c.status, c.body, Into(success), c.withErrV ? Into(failure) : Target());
    ASSERT_TRUE(reply.response);
    EXPECT_EQ(reply.response->status, c.status);
    EXPECT_EQ(reply.error ? reply.error->message : "", c.wantError);
    EXPECT_EQ(failure.code, c.wantCode);
    EXPECT_EQ(success.code, "");
  }
}

TEST_F(ClientTest, SuccessRepliesFillTheResponseRecord) {
  struct Case {
    int status;
    std::string body;
    std::string wantError;  // "" for none; "*" for any decoding error
    std::string wantCode;
  };
  // Here only the first JSON value is read, so the 201 case yields "first" and ignores the rest,
  // unlike error replies, where trailing data is refused. A body of nothing but whitespace counts
  // as empty. A null is accepted and leaves the record as it was.
  const std::vector<Case> cases = {
      {200, R"({"code":"ok"})", "", "ok"},
      {201, R"({"code":"first"} {"code":"second"})", "", "first"},
      {200, "", "empty response body", ""},
      {200, " \r\n\t", "empty response body", ""},
      {200, "{broken", "*", ""},
      {200, R"(["code"])", "*", ""},
      {200, "null", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Record success;
    Record failure;
    const Reply reply = Ask(c.status, c.body, Into(success), Into(failure));
    ASSERT_TRUE(reply.response);
    if (c.wantError.empty()) {
      EXPECT_FALSE(reply.error) << reply.error->message;
    } else {
      ASSERT_TRUE(reply.error);
      if (c.wantError != "*") {
        EXPECT_EQ(reply.error->message, c.wantError);
      }
    }
    EXPECT_EQ(success.code, c.wantCode);
    EXPECT_EQ(failure.code, "");
  }
}

TEST_F(ClientTest, ByteSinksAndAbsentRecords) {
  // A byte sink takes the body as it is, without JSON parsing.
  std::string bytes;
  Reply reply = Ask(200, "not json at all", Target::Bytes(bytes), Target());
  EXPECT_FALSE(reply.error);
  EXPECT_EQ(bytes, "not json at all");

  // Without a success target nothing is decoded, so an empty body is no error here, though it is
  // one when a record is expected.
  reply = Ask(200, "", Target(), Target());
  EXPECT_FALSE(reply.error);
  reply = Ask(204, "", Target(), Target());
  EXPECT_FALSE(reply.error);
  EXPECT_EQ(reply.response->status, 204);
}

TEST(ClientFailures, NoReplyWhenTheRequestCannotBeBuiltOrSent) {
  Client client{http::NewCurlTransport().release(), {}};
  // The client does not own its transport. This takes back the pointer released above, so that it
  // is freed at the end of the test.
  std::unique_ptr<http::Transport> owner(client.HTTPClient);

  Request relative("POST", "/oidc/token");
  relative.Field("grant_type", "refresh_token");
  Reply reply = client.Do(relative);
  EXPECT_FALSE(reply.response);
  ASSERT_TRUE(reply.error);
  EXPECT_EQ(reply.error->message, "Post \"/oidc/token\": unsupported protocol scheme \"\"");

  Request invalid("POST", "http://h/");
  // JSON has no form for infinity, so building the request fails before anything is sent and the
  // host is not contacted.
  invalid.Body(nlohmann::ordered_json(std::numeric_limits<double>::infinity()));
  reply = client.Do(invalid);
  EXPECT_FALSE(reply.response);
  ASSERT_TRUE(reply.error);
  EXPECT_EQ(reply.error->message, "Invalid JSON request: json: unsupported value: +Inf");
}

}  // namespace
}  // namespace vantle::rest
