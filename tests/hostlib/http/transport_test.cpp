#include "hostlib/http/transport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "hostlib/http/test_server.hpp"
#include "support/meeting.hpp"
#include "support/temp_dir.hpp"

namespace vantle::http {
namespace {

using corvel::testing::RequestLog;
using corvel::testing::SeenHeader;
using corvel::testing::TestServer;

// Answers every method on /echo with the request's method and body, and a header of its own.
class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto echo = [this](const httplib::Request& req, httplib::Response& res) {
      log.Add(req);
      res.set_header("X-Seen-Method", req.method);
      res.set_content(req.method + ":" + req.body, "text/plain");
    };
    server->Get("/echo", echo);
    server->Post("/echo", echo);
    server->Put("/echo", echo);
    server->Delete("/echo", echo);
    server->Patch("/echo", echo);
    server->Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      if (res.status != 204) res.set_content("status body", "text/plain");
    });
    server.Start();
  }

  Result<Response> Send(std::string method, const std::string& path, std::string body = "", Headers headers = {}) {
    return transport->Send(Request{std::move(method), server.URL() + path, std::move(headers), std::move(body)});
  }

  TestServer server;
  RequestLog log;
  std::unique_ptr<Transport> transport = NewCurlTransport();
};

TEST_F(TransportTest, SendsEachMethodWithItsBody) {
  struct Case {
    std::string method;
    std::string body;
  };
  for (const Case& c : std::vector<Case>{{"GET", ""}, {"POST", "a=1"}, {"POST", ""}, {"DELETE", ""},
                                         {"PUT", "{\"x\":1}"}, {"PATCH", "p"}}) {
    SCOPED_TRACE(c.method + " " + c.body);
    auto response = Send(c.method, "/echo", c.body);
    ASSERT_TRUE(response) << response.error().message;
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, c.method + ":" + c.body);
    EXPECT_EQ(HeaderValue(response->headers, "x-seen-method"), c.method);
    EXPECT_EQ(HeaderValue(response->headers, "Content-Type"), "text/plain");
    const auto seen = log.Last();
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.body, c.body);
    if (c.method == "POST") {
      EXPECT_EQ(SeenHeader(seen, "Content-Length"), std::to_string(c.body.size()));
    }
  }
}

TEST_F(TransportTest, SendsExactlyTheHeadersGiven) {
  auto response = Send("POST", "/echo", std::string(70000, 'b'),
                       {{"Authorization", "Bearer t"}, {"X-Multi", "1"}, {"X-Multi", "2"}});
  ASSERT_TRUE(response) << response.error().message;
  const auto seen = log.Last();
  EXPECT_EQ(seen.body.size(), 70000u);
  EXPECT_EQ(SeenHeader(seen, "Authorization"), "Bearer t");
  EXPECT_EQ(seen.headers.count("X-Multi"), 2u);
  // Nothing of libcurl's own: no 100-continue handshake, no form type, no Accept, no User-Agent.
  for (const char* name : {"Expect", "Content-Type", "Accept", "User-Agent"}) {
    EXPECT_EQ(SeenHeader(seen, name), "<absent>") << name;
  }
}

TEST_F(TransportTest, SendsABodyWithNulBytesWhole) {
  const std::string body("a\0b\0\0c", 6);
  auto response = Send("POST", "/echo", body, {{"Content-Type", "application/octet-stream"}});
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(log.Last().body, body);
  EXPECT_EQ(response->body, "POST:" + body);
}

TEST_F(TransportTest, AnyStatusIsAResponse) {
  for (int status : {201, 204, 400, 401, 404, 500}) {
    auto response = Send("GET", "/status/" + std::to_string(status));
    ASSERT_TRUE(response) << response.error().message;
    EXPECT_EQ(response->status, status);
    EXPECT_EQ(response->body, status == 204 ? "" : "status body");
  }
}

// A GET takes a kept-alive connection; any other request one of its own, so
// that it is never sent again on a connection the server closed under it
// (resend_test.cpp).
TEST_F(TransportTest, GetsReuseTheConnectionOtherRequestsTakeTheirOwn) {
  ASSERT_TRUE(Send("GET", "/echo"));
  ASSERT_TRUE(Send("POST", "/echo", "x"));
  ASSERT_TRUE(Send("GET", "/echo"));
  const auto seen = log.All();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[0].remotePort, seen[1].remotePort);
  // Both connections stay open for later requests.
  EXPECT_TRUE(seen[2].remotePort == seen[0].remotePort || seen[2].remotePort == seen[1].remotePort);
}

TEST_F(TransportTest, RejectsRequestsItCannotSendSafely) {
  struct Case {
    std::string method;
    std::string url;
    Headers headers;
    std::string message;
  };
  const std::string base = server.URL();
  const std::vector<Case> cases = {
      {"POST", "/oidc/token", {}, "Post \"/oidc/token\": unsupported protocol scheme \"\""},
      {"GET", "file:///etc/passwd", {}, "Get \"file:///etc/passwd\": unsupported protocol scheme \"file\""},
      {"GET", "http:///x", {}, "Get \"http:///x\": http: no Host in request URL"},
      {"GET", base + "/echo", {{"X-Injected", "a\r\nX-Other: b"}},
       "Get \"" + base + "/echo\": net/http: invalid header field value for \"X-Injected\""},
      {"GET", base + "/echo", {{"Bad Name", "v"}}, "Get \"" + base + "/echo\": net/http: invalid header field name \"Bad Name\""},
      {"GE T", base + "/echo", {}, "net/http: invalid method \"GE T\""},
      {"GET", "http://[::1/x", {}, "parse \"http://[::1/x\": missing ']' in host"},
  };
  for (const Case& c : cases) {
    auto response = transport->Send(Request{c.method, c.url, c.headers, ""});
    ASSERT_FALSE(response) << c.url;
    EXPECT_EQ(response.error().message, c.message);
  }
  EXPECT_TRUE(log.All().empty());
}

TEST(TransportErrors, ConnectionFailureIsATransportError) {
  int port = 0;
  {
    TestServer closed;  // takes a free port and gives it back
    closed.Start();
    port = closed.port();
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/x";
  auto response = NewCurlTransport()->Send(Request{"DELETE", url, {}, ""});
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, ErrorKind::Transport);
  EXPECT_TRUE(response.error().message.starts_with("Delete \"" + url + "\": ")) << response.error().message;
}

class RedirectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      log.Add(req);
      res.set_content(req.method, "text/plain");
    };
    other->Get("/landing", record);
    other.Start();
    origin->Get("/landing", record);
    origin->Get("/same", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/landing"); });
    origin->Get("/elsewhere", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(other.URL("localhost") + "/landing");
    });
    origin->Post("/see-other", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/landing", 303); });
    origin->Get("/loop/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      res.set_redirect("/loop/" + std::to_string(std::stoi(req.matches[1]) + 1));
    });
    origin.Start();
  }

  TestServer origin;
  TestServer other;
  RequestLog log;
  std::unique_ptr<Transport> transport = NewCurlTransport();
};

TEST_F(RedirectTest, AuthorizationStaysWithItsHost) {
  const Headers headers = {{"Authorization", "Bearer secret"}, {"X-Trace", "1"}};
  auto same = transport->Send(Request{"GET", origin.URL() + "/same", headers, ""});
  ASSERT_TRUE(same) << same.error().message;
  EXPECT_EQ(same->effectiveURL, origin.URL() + "/landing");
  EXPECT_EQ(SeenHeader(log.Last(), "Authorization"), "Bearer secret");

  auto elsewhere = transport->Send(Request{"GET", origin.URL() + "/elsewhere", headers, ""});
  ASSERT_TRUE(elsewhere) << elsewhere.error().message;
  EXPECT_EQ(elsewhere->status, 200);
  EXPECT_EQ(elsewhere->effectiveURL, other.URL("localhost") + "/landing");
  EXPECT_EQ(SeenHeader(log.Last(), "Authorization"), "<absent>");
  EXPECT_EQ(SeenHeader(log.Last(), "X-Trace"), "1");
}

TEST_F(RedirectTest, SeeOtherTurnsAPostIntoAGet) {
  auto response = transport->Send(Request{"POST", origin.URL() + "/see-other", {}, "payload"});
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response->body, "GET");
  EXPECT_EQ(log.Last().body, "");
}

TEST_F(RedirectTest, StopsAfterTenRedirects) {
  auto response = transport->Send(Request{"GET", origin.URL() + "/loop/0", {}, ""});
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message, "Get \"" + origin.URL() + "/loop/0\": stopped after 10 redirects");
}

TEST(TransportTLS, VerifiesTheServerCertificate) {
  corvel::testing::TempDir dir;
  const auto certificate = corvel::testing::MakeSelfSignedCertificate(dir.path());
  TestServer server(std::make_unique<httplib::SSLServer>(certificate.certFile.c_str(), certificate.keyFile.c_str()));
  server->Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
  // The server waits this long for the TLS handshake. A transport builds its
  // certificate store between connecting and its first handshake message, and
  // under emulation that takes longer than the 5 s the server gives by default.
  server->set_read_timeout(std::chrono::seconds(60));
  server.Start();
  const std::string url = server.URL("localhost", "https") + "/hello";

  auto untrusted = NewCurlTransport()->Send(Request{"GET", url, {}, ""});
  ASSERT_FALSE(untrusted);
  EXPECT_EQ(untrusted.error().kind, ErrorKind::Transport);
  EXPECT_NE(untrusted.error().message.find("certificate"), std::string::npos) << untrusted.error().message;

  auto trusted = NewCurlTransport({certificate.certFile})->Send(Request{"GET", url, {}, ""});
  ASSERT_TRUE(trusted) << trusted.error().message;
  EXPECT_EQ(trusted->body, "hi");

  // The extra authority vouches only for the names in its certificate.
  auto wrongName = NewCurlTransport({certificate.certFile})
                       ->Send(Request{"GET", server.URL("other.localhost", "https") + "/hello", {}, ""});
  ASSERT_FALSE(wrongName);
  EXPECT_NE(wrongName.error().message.find("certificate"), std::string::npos) << wrongName.error().message;
}

// Serves /big: a body of 3 MB in pieces, and /endless: a body that never ends.
class StreamingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server->Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.status = 203;
      res.set_header("X-Kind", "big");
      res.set_content(std::string(3'000'000, 'z'), "application/octet-stream");
    });
    server->Get("/endless", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        const std::string piece(64 * 1024, 'e');
        return sink.write(piece.data(), piece.size());
      });
    });
    server.Start();
  }

  TestServer server;
  std::unique_ptr<Transport> transport = NewCurlTransport();
};

TEST_F(StreamingTest, ASinkTakesTheBodyPieceByPieceWithTheAnswersHead) {
  std::size_t received = 0;
  std::size_t pieces = 0;
  auto response = transport->SendToSink(Request{"GET", server.URL() + "/big", {}, ""}, [&](const Response& head, std::string_view piece) -> Status {
    EXPECT_EQ(head.status, 203);
    EXPECT_EQ(HeaderValue(head.headers, "X-Kind"), "big");
    EXPECT_EQ(piece.find_first_not_of('z'), std::string_view::npos);
    received += piece.size();
    ++pieces;
    return {};
  });
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response->status, 203);
  EXPECT_TRUE(response->body.empty());
  EXPECT_EQ(received, 3'000'000u);
  EXPECT_GT(pieces, 1u);
}

TEST_F(StreamingTest, ASinkErrorStopsEvenAnEndlessBodyAndIsReturned) {
  std::size_t received = 0;
  auto response = transport->SendToSink(Request{"GET", server.URL() + "/endless", {}, ""},
                                        [&](const Response&, std::string_view piece) -> Status {
                                          received += piece.size();
                                          if (received > 1'000'000) return Fail("enough");
                                          return {};
                                        });
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message, "enough");
  // The same transport goes on serving.
  auto next = transport->Send(Request{"GET", server.URL() + "/big", {}, ""});
  ASSERT_TRUE(next) << next.error().message;
  EXPECT_EQ(next->body.size(), 3'000'000u);
}

// A transport of another kind (a test double, a stand-in) gets body sinks for free.
TEST(TransportSinkDefault, HandsTheGatheredBodyOverInOnePiece) {
  class Fixed final : public Transport {
   public:
    Result<Response> Send(const Request&) override { return Response{201, {{"X-A", "b"}}, "whole body", ""}; }
  } fixed;
  std::string taken;
  auto response = fixed.SendToSink(Request{"GET", "http://x/", {}, ""}, [&](const Response& head, std::string_view piece) -> Status {
    EXPECT_EQ(head.status, 201);
    taken += piece;
    return {};
  });
  ASSERT_TRUE(response);
  EXPECT_EQ(taken, "whole body");
  EXPECT_TRUE(response->body.empty());
  auto refused = fixed.SendToSink(Request{"GET", "http://x/", {}, ""},
                                  [](const Response&, std::string_view) -> Status { return Fail("no"); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "no");
}

// Several threads send through one transport; each gets its own answer, and no
// more requests than allowed are ever on the wire.
TEST(TransportConcurrency, ThreadsShareOneTransportWithinItsBound) {
  std::mutex mutex;
  int active = 0;
  int mostActive = 0;
  TestServer server;
  server->new_task_queue = [] { return new httplib::ThreadPool(16); };
  server->Get("/n/(\\d+)", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(mutex);
      mostActive = std::max(mostActive, ++active);
    }
    // Long enough for the others to pile up if the bound did not hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
      std::lock_guard lock(mutex);
      --active;
    }
    res.set_content("answer " + std::string(req.matches[1]), "text/plain");
  });
  server.Start();

  TransportOptions options;
  options.maxInFlight = 3;
  auto transport = NewCurlTransport(options);
  constexpr int kThreads = 12;
  std::vector<std::string> bodies(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      auto response = transport->Send(Request{"GET", server.URL() + "/n/" + std::to_string(i), {}, ""});
      bodies[i] = response ? response->body : response.error().message;
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(bodies[i], "answer " + std::to_string(i));
  EXPECT_LE(mostActive, 3);
}

// The first sender drives the transfers of all until its own ends; the others'
// must then go on without it. Here the first one's answer comes while the
// second one's request is still unanswered, and that answer waits until the
// first sender has returned.
TEST(TransportConcurrency, ATransferOutlivesTheSenderThatStartedDrivingIt) {
  corvel::testing::Meeting firstArrived;
  corvel::testing::Meeting secondArrived;
  corvel::testing::Meeting firstReturned;
  TestServer server;
  server->Get("/first", [&](const httplib::Request&, httplib::Response& res) {
    firstArrived.Arrive();
    secondArrived.AwaitArrival();
    res.set_content("first", "text/plain");
  });
  server->Get("/second", [&](const httplib::Request&, httplib::Response& res) {
    secondArrived.Arrive();
    firstReturned.AwaitArrival();
    res.set_content("second", "text/plain");
  });
  server.Start();

  std::unique_ptr<Transport> transport = NewCurlTransport();
  auto send = [&](const std::string& path) {
    auto response = transport->Send(Request{"GET", server.URL() + path, {}, ""});
    return response ? response->body : response.error().message;
  };
  std::string first;
  std::string second;
  std::thread firstSender([&] {
    first = send("/first");
    firstReturned.Arrive();
  });
  EXPECT_TRUE(firstArrived.AwaitArrival());
  std::thread secondSender([&] { second = send("/second"); });
  firstSender.join();
  secondSender.join();
  EXPECT_EQ(first, "first");
  EXPECT_EQ(second, "second");
}

TEST(Headers, LookupAndReplacementIgnoreCase) {
  Headers headers = {{"Accept", "a"}, {"X-One", "1"}, {"accept", "b"}};
  EXPECT_EQ(HeaderValue(headers, "ACCEPT"), "a");
  EXPECT_EQ(HeaderValue(headers, "Missing"), "");
  SetHeader(headers, "accept", "c");
  EXPECT_EQ(headers, (Headers{{"accept", "c"}, {"X-One", "1"}}));
  SetHeader(headers, "X-New", "n");
  EXPECT_EQ(headers.back(), (std::pair<std::string, std::string>{"X-New", "n"}));
}

}  // namespace
}  // namespace vantle::http
