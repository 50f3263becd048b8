/*
 * Tests the UAA and IAM token repositories against a local HTTP or HTTPS server that gives a
 * prepared reply and records what it was sent. A test sets the reply, calls a grant or a refresh,
 * then checks the recorded request, the returned token or error, and the writes logged by the
 * in-memory configuration. The repositories get their addresses and old tokens from that
 * configuration, so each fixture fills it before a test. Table-driven helpers shared by both
 * fixtures check form bodies and error replies.
 */
#include <gtest/gtest.h>

#include "hostlib/authentication/iam_auth_repository.hpp"
#include "hostlib/authentication/memory_read_writer.hpp"
#include "hostlib/authentication/refresh.hpp"
#include "hostlib/authentication/uaa_repository.hpp"
#include "hostlib/common/base64.hpp"
#include "hostlib/http/test_server.hpp"
#include "hostlib/i18n/host_catalogue.hpp"
#include "support/temp_dir.hpp"

namespace vantle::authentication {
namespace {

using corvel::testing::MemoryReadWriter;
using corvel::testing::RequestLog;
using corvel::testing::SeenHeader;
using corvel::testing::TestServer;

// A token server that answers every token request with the status and body the test sets.
class FakeTokenServer {
 public:
  // Takes the server object from outside so that the TLS variant can pass in an SSLServer and
  // reuse the same handlers.
  explicit FakeTokenServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
      : server_(std::move(server)) {
    // UAA requests go to the first path and IAM requests to the second; both get the same reply,
    // and the tests check which path was used.
    for (const char* path : {"/oauth/token", "/oidc/token"}) {
      server_->Post(path, [this](const httplib::Request& req, httplib::Response& res) {
        log.Add(req);
        // The handler runs on a server thread while Reply is called from the test's thread, so the
        // lock keeps status and body from being read halfway through a change.
        std::lock_guard lock(mutex_);
        res.status = status_;
        res.set_content(body_, "application/json");
        // The shared transport outlives the server: a kept-alive connection
        // would hold up the server's stop.
        res.set_header("Connection", "close");
      });
    }
    // The server starts once both handlers are registered, so no request can arrive at a path that
    // is not there yet.
    server_.Start();
  }

  // The reply stays in force until the next call, so a single call is enough for a whole table of
  // grants.
  void Reply(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }
  std::string URL(const std::string& host = "127.0.0.1", const std::string& scheme = "http") const {
    return server_.URL(host, scheme);
  }

  RequestLog log;

 private:
  TestServer server_;
  std::mutex mutex_;
  int status_ = 200;
  std::string body_;
};

class TokenTest : public ::testing::Test {
 protected:
  // Loads the translations once per suite, before the tests compare messages that pass through
  // them.
  static void SetUpTestSuite() { ASSERT_TRUE(i18n::InitHostTranslations()); }
};

// A grant a repository sends, and the form body it must send.
template <typename Repository>
struct GrantCase {
  std::string name;
  // Wraps one authentication call, so that grants with different parameters fit in the same table.
  std::function<Status(Repository&)> call;
  std::string body;
};

// Each grant, made by a fresh repository against `server`, sends its body.
template <typename Repository, typename MakeRepository>
void ExpectGrantBodies(FakeTokenServer& server, MakeRepository make, const std::vector<GrantCase<Repository>>& cases) {
  // The repository is new for each case, but the configuration behind it is not: tokens stored by
  // one grant are what the next one finds. The order of the table therefore matters for a grant
  // that sends a stored token.
  for (const GrantCase<Repository>& c : cases) {
    Repository repository = make();
    auto status = c.call(repository);
    // Checked before the body, because after a failed call the last logged request might belong to
    // an earlier case.
    ASSERT_TRUE(status) << c.name << ": " << status.error().message;
    EXPECT_EQ(server.log.Last().body, c.body) << c.name;
  }
}

// A token server's error reply and the typed error a refresh makes of it.
struct ErrorReply {
  int status;
  std::string body;
  ErrorKind kind;
  std::string message;  // empty: not compared (the JSON decoder's own words)
};

// Each error reply fails the refresh with its kind and message.
template <typename MakeRepository>
void ExpectRefreshErrors(FakeTokenServer& server, MakeRepository make, const std::vector<ErrorReply>& cases) {
  for (const ErrorReply& c : cases) {
    // Adds the reply body to failure messages, which tells the cases of the loop apart.
    SCOPED_TRACE(c.body);
    server.Reply(c.status, c.body);
    auto token = make().RefreshToken();
    // Returns from this helper alone, skipping the remaining cases; the calling test goes on with
    // its own checks.
    ASSERT_FALSE(token);
    EXPECT_EQ(token.error().kind, c.kind);
    if (!c.message.empty()) {
      EXPECT_EQ(token.error().message, c.message);
    }
  }
}

// ---- UAA ----------------------------------------------------------------

class UAATest : public TokenTest {
 protected:
  // Seeds IAM tokens as well, so that a test can see that a UAA refresh leaves them untouched.
  void SetUp() override {
    config.values = {{"AuthenticationEndpoint", uaa.URL()},
                     {"UAAToken", "bearer old-access"},
                     {"UAARefreshToken", "old-refresh"},
                     {"IAMToken", "Bearer iam-access"},
                     {"IAMRefreshToken", "iam-refresh"}};
  }
  // The repository works on the fixture's configuration and borrows its transport through a raw
  // pointer, so it must not outlive the fixture.
  UAARepository Repository() { return UAARepository(config, rest::Client{transport.get(), {}}); }

  FakeTokenServer uaa;
  MemoryReadWriter config;
  std::unique_ptr<http::Transport> transport = http::NewCurlTransport();
};

TEST_F(UAATest, RefreshSendsTheGrantAndStoresTheNewTokens) {
  uaa.Reply(200, R"({"access_token":"new-access","token_type":"bearer","refresh_token":"new-refresh","expires_in":599})");
  auto token = Repository().RefreshToken();
  ASSERT_TRUE(token) << token.error().message;
  // The token is the reply's type, a space and the access token: "bearer" and "new-access" give
  // "bearer new-access".
  EXPECT_EQ(*token, "bearer new-access");

  const auto seen = uaa.log.Last();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.path, "/oauth/token");
  // The fields are in alphabetical order, and the empty scope is sent rather than left out.
  EXPECT_EQ(seen.body, "grant_type=refresh_token&refresh_token=old-refresh&scope=");
  EXPECT_EQ(SeenHeader(seen, "Authorization"), "Basic Y2Y6");
  EXPECT_EQ(SeenHeader(seen, "Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(SeenHeader(seen, "Accept"), "application/json");
  // Both tokens arrive in a single write, so the store never holds a new access token beside an
  // old refresh token.
  EXPECT_EQ(config.writes, (std::vector<std::string>{"SetUAATokens=bearer new-access|new-refresh"}));
  EXPECT_EQ(config.Get("IAMToken"), "Bearer iam-access");
  EXPECT_EQ(config.Get("IAMRefreshToken"), "iam-refresh");
}

TEST_F(UAATest, EachGrantSendsItsFields) {
  // A successful reply is needed although the test is about requests, because the helper insists
  // that each grant succeeds.
  uaa.Reply(200, R"({"access_token":"a","token_type":"bearer","refresh_token":"r"})");
  ExpectGrantBodies<UAARepository>(uaa, [this] { return Repository(); }, {
      {"password", [](UAARepository& r) { return r.AuthenticatePassword("me@x.com", "p&ss word"); },
       "grant_type=password&password=p%26ss+word&scope=&username=me%40x.com"},
      {"sso", [](UAARepository& r) { return r.AuthenticateSSO("code1"); }, "grant_type=password&passcode=code1&scope="},
      {"apikey", [](UAARepository& r) { return r.AuthenticateAPIKey("KEY"); },
       "grant_type=password&password=KEY&scope=&username=apikey"},
  });
}

TEST_F(UAATest, ErrorRepliesBecomeTypedErrorsAndLeaveTheTokensAlone) {
  // The error code is matched exactly: "invalid-token" gives InvalidToken, while "invalid_token"
  // with the same status stays a Server error. A JSON error without the expected fields is still a
  // Server error, with empty parts in its message; a body that is not JSON gives Generic and is
  // quoted as received. An empty body fails to decode even with status 200.
  ExpectRefreshErrors(uaa, [this] { return Repository(); }, {
      {401, R"({"error":"invalid-token","error_description":"Token expired"})", ErrorKind::InvalidToken,
       "Invalid token: Token expired"},
      {401, R"({"error":"invalid_token","error_description":"Token expired"})", ErrorKind::Server,
       "Remote server error. Status code: 401, error code: invalid_token, message: Token expired"},
      {400, R"({"error":"","error_description":"no code"})", ErrorKind::Server,
       "Remote server error. Status code: 400, error code: , message: no code"},
      {503, "{}", ErrorKind::Server, "Remote server error. Status code: 503, error code: , message: "},
      {500, "<html>down</html>", ErrorKind::Generic,
       "Error response from server. Status code: 500; message: <html>down</html>"},
      {200, "", ErrorKind::Decode, "empty response body"},
  });
  EXPECT_TRUE(config.writes.empty());
  EXPECT_EQ(config.Get("UAAToken"), "bearer old-access");
}

TEST_F(UAATest, MessagesAreTranslated) {
  // Puts brackets around each translated text, so the expected messages show which part went
  // through translation and which part came from the server unchanged.
  i18n::SetT([](std::string_view id, const i18n::Values& values) { return "[" + i18n::Expand(id, values) + "]"; });
  uaa.Reply(401, R"({"error":"invalid-token","error_description":"gone"})");
  auto invalid = Repository().RefreshToken();
  uaa.Reply(400, R"({"error":"bad","error_description":"d"})");
  auto server = Repository().RefreshToken();
  // Restored before the first assertion, since a failing ASSERT leaves the test at once and the
  // replaced translator would carry over into later tests.
  i18n::SetT(nullptr);
  ASSERT_FALSE(invalid);
  // The description "gone" stands outside the brackets because it is appended after translation.
  // In the Server error below, the values are filled into the translated template, so the brackets
  // enclose the whole message.
  EXPECT_EQ(invalid.error().message, "[Invalid token: ]gone");
  ASSERT_FALSE(server);
  EXPECT_EQ(server.error().message, "[Remote server error. Status code: 400, error code: bad, message: d]");
}

TEST_F(UAATest, RefreshThroughTheSharedTransport) {
  uaa.Reply(200, R"({"access_token":"shared","token_type":"bearer","refresh_token":"r2"})");
  // Takes no transport argument, unlike the fixture's own repositories, so this covers the path
  // through the shared one.
  auto token = RefreshUAAToken(config);
  ASSERT_TRUE(token) << token.error().message;
  EXPECT_EQ(*token, "bearer shared");
  EXPECT_EQ(config.Get("UAAToken"), *token);

  // With no endpoint the request URL is the bare path "/oauth/token", which has no scheme, so the
  // refresh fails with an error naming the empty scheme.
  config.values["AuthenticationEndpoint"] = "";
  auto noEndpoint = RefreshUAAToken(config);
  ASSERT_FALSE(noEndpoint);
  EXPECT_EQ(noEndpoint.error().message, "Post \"/oauth/token\": unsupported protocol scheme \"\"");
}

// ---- IAM over TLS ---------------------------------------------------------

class IAMTest : public TokenTest {
 protected:
  // Hides the base class's function of the same name, so that one is called explicitly. The
  // certificate must exist before a fixture object is built, because the server and the transport
  // members read its file names in their initialisers.
  static void SetUpTestSuite() {
    TokenTest::SetUpTestSuite();
    dir = new corvel::testing::TempDir();
    certificate = corvel::testing::MakeSelfSignedCertificate(dir->path());
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }

  // The server member is already running here, so its port can go into the API endpoint. The
  // repository derives the token address from that setting and is never given the server's URL.
  void SetUp() override {
    // The API endpoint's first label becomes "iam": iam.localhost is the server.
    config.values = {{"APIEndpoint", "https://api.localhost:" + std::to_string(iam.Port())},
                     {"IAMToken", "Bearer old-iam"},
                     {"IAMRefreshToken", "old-iam-refresh"},
                     {"UAAToken", "bearer old-uaa"},
                     {"UAARefreshToken", "old-uaa-refresh"}};
  }
  IAMAuthRepository Repository() { return IAMAuthRepository(config, rest::Client{transport.get(), {}}, "the-client-secret"); }

  struct TLSServer : FakeTokenServer {
    TLSServer()
        : FakeTokenServer(std::make_unique<httplib::SSLServer>(certificate.certFile.c_str(), certificate.keyFile.c_str())) {}
    // Takes the digits after the last colon of the server's URL; the colon behind the scheme comes
    // earlier and is passed over.
    int Port() const {
      const std::string url = URL();
      return std::stoi(url.substr(url.rfind(':') + 1));
    }
  };

  // Held by pointer so that the directory is created and removed with the suite and not at program
  // start and exit.
  static inline corvel::testing::TempDir* dir = nullptr;
  static inline corvel::testing::Certificate certificate;

  TLSServer iam;
  MemoryReadWriter config;
  // Given the test certificate's file, so that this client accepts the self-signed server; the
  // shared transport has no such entry.
  std::unique_ptr<http::Transport> transport = http::NewCurlTransport({certificate.certFile});
};

TEST_F(IAMTest, RefreshReplacesBothTokenPairsInOrder) {
  iam.Reply(200, R"({"access_token":"A","refresh_token":"R","uaa_token":"UA","uaa_refresh_token":"UR","token_type":"Bearer"})");
  auto token = Repository().RefreshToken();
  ASSERT_TRUE(token) << token.error().message;
  EXPECT_EQ(*token, "Bearer A");

  const auto seen = iam.log.Last();
  EXPECT_EQ(seen.path, "/oidc/token");
  // The request asks for both kinds of token at once: "cloud_iam%2Cuaa" is the form-encoded
  // "cloud_iam,uaa".
  EXPECT_EQ(seen.body,
            "grant_type=refresh_token&refresh_token=old-iam-refresh&response_type=cloud_iam%2Cuaa"
            "&uaa_client_id=cf&uaa_client_secret=");
  EXPECT_EQ(SeenHeader(seen, "Authorization"),
            "Basic " + base64::StdEncode("vt:the-client-secret"));
  EXPECT_EQ(SeenHeader(seen, "Content-Type"), "application/x-www-form-urlencoded");
  // Each pair in one write of its file: the IAM pair, then the UAA pair.
  EXPECT_EQ(config.writes, (std::vector<std::string>{"SetIAMTokens=Bearer A|R", "SetUAATokens=Bearer UA|UR"}));
}

TEST_F(IAMTest, AReplyWithoutUAATokensStoresTheTypeAlone) {
  iam.Reply(200, R"({"access_token":"A","refresh_token":"R","token_type":"Bearer"})");
  ASSERT_TRUE(Repository().RefreshToken());
  // The stored value is the type and a space with nothing after them. The old "bearer old-uaa" is
  // gone because storing an IAM reply writes the UAA pair too.
  EXPECT_EQ(config.Get("UAAToken"), "Bearer ");
  EXPECT_EQ(config.Get("UAARefreshToken"), "");
}

TEST_F(IAMTest, EachGrantSendsItsFields) {
  // The part that these grants have in common. Fields are sorted by name, so it comes after
  // "grant_type", "passcode" or "refresh_token" but before "username".
  const std::string fixed = "response_type=cloud_iam%2Cuaa&uaa_client_id=cf&uaa_client_secret=";
  iam.Reply(200, R"({"access_token":"A","refresh_token":"R","token_type":"Bearer"})");
  // Linking first: it sends the stored refresh token, which the other grants replace.
  ExpectGrantBodies<IAMAuthRepository>(iam, [this] { return Repository(); }, {
      {"link", [](IAMAuthRepository& r) { return r.LinkAccounts({"bss-1", "ldx-2"}); },
       "bss_account=bss-1&grant_type=refresh_token&ldx_account=ldx-2&refresh_token=old-iam-refresh&" + fixed},
      {"password", [](IAMAuthRepository& r) { return r.AuthenticatePassword("me", "pw"); },
       "grant_type=password&password=pw&" + fixed + "&username=me"},
      {"apikey", [](IAMAuthRepository& r) { return r.AuthenticateAPIKey("K"); },
       "apikey=K&grant_type=urn%3Aambrel%3Aparams%3Aoauth%3Agrant-type%3Aapikey&" + fixed},
      {"sso", [](IAMAuthRepository& r) { return r.AuthenticateSSO("P"); },
       "grant_type=urn%3Aambrel%3Aparams%3Aoauth%3Agrant-type%3Apasscode&passcode=P&" + fixed},
  });
}

TEST_F(IAMTest, ErrorRepliesBecomeTypedErrorsAndLeaveTheTokensAlone) {
  // The code VTNIM0407E makes the error InvalidToken, and its message prefers "errorDetails" over
  // "errorMessage" when both are present. Another code, or none, gives a Server error that carries
  // the status.
  ExpectRefreshErrors(iam, [this] { return Repository(); }, {
      {400, R"({"errorCode":"VTNIM0407E","errorMessage":"msg","errorDetails":"details"})", ErrorKind::InvalidToken,
       "Invalid token: details"},
      {400, R"({"errorCode":"VTNIM0407E","errorMessage":"msg"})", ErrorKind::InvalidToken, "Invalid token: msg"},
      {403, R"({"errorCode":"VTNIM0436E","errorMessage":"forbidden"})", ErrorKind::Server,
       "Remote server error. Status code: 403, error code: VTNIM0436E, message: forbidden"},
      {400, R"({"errorMessage":"no code"})", ErrorKind::Server,
       "Remote server error. Status code: 400, error code: , message: no code"},
      {502, "bad gateway", ErrorKind::Generic, "Error response from server. Status code: 502; message: bad gateway"},
      {200, "{not json", ErrorKind::Decode, ""},
  });
  EXPECT_TRUE(config.writes.empty());
}

TEST_F(IAMTest, TheSharedTransportTrustsOnlyTheSystemAuthorities) {
  iam.Reply(200, R"({"access_token":"A","refresh_token":"R","token_type":"Bearer"})");
  // Uses the shared transport, which does not know the test's self-signed certificate, so the TLS
  // handshake fails.
  auto token = RefreshIAMToken(config, "the-client-secret");
  ASSERT_FALSE(token);
  EXPECT_EQ(token.error().kind, ErrorKind::Transport);
  // The handshake comes before any HTTP data, so the refresh token was never sent and the server
  // logged no request.
  EXPECT_TRUE(iam.log.All().empty());
  EXPECT_TRUE(config.writes.empty());
}

}  // namespace
}  // namespace vantle::authentication
