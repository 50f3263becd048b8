/*
 * Exercises the token wrapper over real HTTP: Send goes through a curl transport to a StubServer,
 * and the tests judge both the RequestResult and the requests the server recorded. On a 401 or 403
 * the wrapper calls the refresh function it was built with and, if that yields a token, sends the
 * request again. One group of tests does this on a single thread, another with eight threads
 * refused together, where one refresh has to serve them all. SharedRefresh and BearerForm are
 * called directly, without a server. State shared between threads is guarded by a mutex or atomic,
 * and judged after the threads are joined.
 */
#include "corvel/api/token_wrapper.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "corvel/api/bearer_token.hpp"
#include "corvel/models/developer_service.hpp"
#include "stub_server.hpp"

namespace corvel::api {
namespace {

using testing::Answer;
using testing::StubServer;

// Fixture for the tests that send from one thread, which is why a plain int is enough to count the
// refreshes. Each test builds its wrapper as a local, so the wrapper is gone before the transport
// and the counter it was given.
class TokenWrapperTest : public ::testing::Test {
 protected:
  // A refresh that counts its calls and hands out `next`, or fails when empty.
  RefreshFunc CountingRefresh(std::string next) {
    // The token is captured by copy because the function outlives this call; the counter is
    // reached through the fixture.
    return [this, next]() -> vantle::Result<std::string> {
      ++refreshCalls;
      if (next.empty()) return vantle::Fail("refresh token expired");
      return next;
    };
  }

  // Lists the header in the order the requests arrived, refused attempts included, so a retry
  // shows as an entry of its own. A request without the header would give an empty string.
  std::vector<std::string> AuthorizationsSeen() {
    std::vector<std::string> seen;
    for (const auto& req : server.Requests()) seen.push_back(req.get_header_value("Authorization"));
    return seen;
  }

  StubServer server;
  std::unique_ptr<vantle::http::Transport> transport = vantle::http::NewCurlTransport();
  int refreshCalls = 0;
};

TEST_F(TokenWrapperTest, RefreshesOnceOnUnauthorizedOrForbiddenAndRetriesWithTheNewToken) {
  // Each status gets its own server, so the recorded requests start from none in both rounds.
  for (const int rejection : {401, 403}) {
    StubServer service;
    // Anything but the new token is refused, so a 200 can only come from a request sent after the
    // refresh.
    service.On("GET", "/r", [rejection](const httplib::Request& req) {
      if (req.get_header_value("Authorization") != "Bearer new") return Answer{rejection, "{}"};
      return Answer{200, R"({"status":"ok"})"};
    });
    int calls = 0;
    auto wrapper = NewTokenWrapper(*transport, "Bearer old", [&calls]() -> vantle::Result<std::string> {
      ++calls;
      return std::string("Bearer new");
    });

    models::JobStatusResponse record;
    // The decoder fills the record from the body. The refused attempt's "{}" must leave no trace:
    // the record and the errors reflect the second answer.
    const auto result = wrapper->Send({.url = service.URL("/r"), .decoder = [&](std::string_view body) {
      return models::Decode(body, record);
    }});
    ASSERT_TRUE(result.response) << rejection;
    EXPECT_EQ(result.response->status, 200);
    EXPECT_EQ(result.body, R"({"status":"ok"})");
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(record.Status, "ok");
    EXPECT_EQ(calls, 1);

    // The new token stays for every later request.
    wrapper->Send({.url = service.URL("/r")});
    std::vector<std::string> seen;
    for (const auto& req : service.Requests()) seen.push_back(req.get_header_value("Authorization"));
    // The first Send accounts for two entries, the refused one and its retry; the second Send
    // starts with the new token and adds just one.
    EXPECT_EQ(seen, (std::vector<std::string>{"Bearer old", "Bearer new", "Bearer new"})) << rejection;
    EXPECT_EQ(calls, 1);
  }
}

// The server refuses whatever token it gets. The wrapper refreshes once, retries once and then
// hands back the second 401 as an ordinary response, so a service that keeps refusing cannot cause
// an endless loop.
TEST_F(TokenWrapperTest, ASecondRejectionIsReturnedWithoutAnotherRefresh) {
  server.On("GET", "/r", Answer{401, R"({"message":"still no"})"});
  auto wrapper = NewTokenWrapper(*transport, "Bearer old", CountingRefresh("Bearer new"));

  const auto result = wrapper->Send({.url = server.URL("/r")});
  ASSERT_TRUE(result.response);
  EXPECT_EQ(result.response->status, 401);
  EXPECT_EQ(result.body, R"({"message":"still no"})");
  // A refusal by the service is reported through the status and body, not as an error text.
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(refreshCalls, 1);
  EXPECT_EQ(AuthorizationsSeen(), (std::vector<std::string>{"Bearer old", "Bearer new"}));
}

// When no new token can be had, the 403 and its body are dropped, and the refresh's own message is
// replaced by the fixed text.
TEST_F(TokenWrapperTest, AFailedRefreshReturnsNoResponseAndOneFixedError) {
  server.On("POST", "/r", Answer{403, R"({"message":"expired"})"});
  auto wrapper = NewTokenWrapper(*transport, "Bearer old", CountingRefresh(""));

  const auto result = wrapper->Send({.method = "POST", .url = server.URL("/r"), .data = RequestData::Text("x")});
  EXPECT_FALSE(result.response);
  EXPECT_EQ(result.body, "");
  // Spelled out here, while other tests compare with kTokenRefreshFailed, so a change to the
  // constant's wording is noticed.
  EXPECT_EQ(result.errors, std::vector<std::string>{"Token failed to refresh"});
  EXPECT_EQ(refreshCalls, 1);
  // Without a new token the POST must not be repeated.
  EXPECT_EQ(server.Count("POST", "/r"), 1u);
}

// Only a refused token is worth a refresh. A 500 comes back as a response with its body, and a
// failed connection as no response with one error text; neither calls the refresh.
TEST_F(TokenWrapperTest, ServerErrorsAndTransportFailuresAreNeitherRefreshedNorRepeated) {
  server.On("GET", "/boom", Answer{500, "internal"});
  auto wrapper = NewTokenWrapper(*transport, "Bearer t", CountingRefresh("Bearer new"));

  const auto failed = wrapper->Send({.url = server.URL("/boom")});
  ASSERT_TRUE(failed.response);
  EXPECT_EQ(failed.response->status, 500);
  EXPECT_EQ(failed.body, "internal");
  EXPECT_TRUE(failed.errors.empty());
  EXPECT_EQ(server.Count("GET", "/boom"), 1u);

  const auto unreachable = wrapper->Send({.url = testing::UnreachableURL() + "/x"});
  EXPECT_FALSE(unreachable.response);
  EXPECT_EQ(unreachable.body, "");
  ASSERT_EQ(unreachable.errors.size(), 1u);
  // The wording depends on the transport, so only its presence is checked.
  EXPECT_FALSE(unreachable.errors[0].empty());
  EXPECT_EQ(refreshCalls, 0);
}

// The value holds further "=" signs as well as "&" and "#". Splitting at a later "=" would spoil
// the name, a bare "&" would start a second parameter called "format", and a bare "#" would cut
// off the rest.
TEST_F(TokenWrapperTest, QueryTextsSplitAtTheFirstEqualsSignAndEncodeTheValue) {
  server.On("POST", "/v", Answer{200, "{}"});
  // No refresh function is needed, as the server never refuses the token in this test.
  auto wrapper = NewTokenWrapper(*transport, "Bearer t", nullptr);
  const std::string documentURL = "https://docs.example/spec?version=2&format=json#top";

  wrapper->Send({.method = "POST", .url = server.URL("/v"), .query = {"url=" + documentURL}});

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].params.size(), 1u);
  EXPECT_EQ(requests[0].get_param_value("url"), documentURL);
  // The server would also read parameters from a form body; the empty body shows that this one
  // travelled in the URL.
  EXPECT_EQ(requests[0].body, "");
}

// A decoding failure does not undo the exchange: status and raw body stay available, and the
// decoder's message is added to the errors.
TEST_F(TokenWrapperTest, ABodyThatDoesNotDecodeIsReportedBesideTheResponse) {
  server.On("GET", "/html", Answer{200, "<html>hello</html>", "text/html"});
  auto wrapper = NewTokenWrapper(*transport, "Bearer t", nullptr);

  models::JobStatusResponse record;
  const auto result = wrapper->Send({.url = server.URL("/html"), .decoder = [&](std::string_view body) {
    return models::Decode(body, record);
  }});
  ASSERT_TRUE(result.response);
  EXPECT_EQ(result.response->status, 200);
  EXPECT_EQ(result.body, "<html>hello</html>");
  EXPECT_TRUE(result.response.has_value());
  ASSERT_EQ(result.errors.size(), 1u);
  // Decoding the same text again supplies the expected message, so the test does not depend on its
  // wording.
  EXPECT_EQ(result.errors[0], models::Decode("<html>hello</html>", record).error().message);
}

TEST_F(TokenWrapperTest, BodiesAndHeadersOfEachKindOfPost) {
  server.On("POST", "/p", Answer{201, "{}"});
  auto wrapper = NewTokenWrapper(*transport, "Bearer t", nullptr);

  // Record data gets the JSON content type without the caller naming it, and the caller's own
  // Authorization header must give way to the wrapper's token.
  wrapper->Send({.method = "POST",
                 .url = server.URL("/p"),
                 .headers = {{"x-codegen-origin", "cli"}, {"Authorization", "Bearer forged"}},
                 .data = RequestData::Record(R"({"name":"a"})")});
  // Text goes out byte for byte under the content type the caller chose.
  wrapper->Send({.method = "POST",
                 .url = server.URL("/p"),
                 .headers = {{"Content-Type", "text/x-yaml; charset=utf-8"}},
                 .data = RequestData::Text("openapi: 3.0.0\n")});
  // A file is sent as a multipart form, while the query text still goes into the URL.
  wrapper->Send({.method = "POST",
                 .url = server.URL("/p"),
                 .query = {"name=My Api"},
                 .file = RequestFile{"a: b\n", "../specs/api.yaml"}});

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].get_header_value("x-codegen-origin"), "cli");
  EXPECT_EQ(requests[0].get_header_value("Authorization"), "Bearer t");
  // Reading the header returns only one value, so the count is needed to show that the forged one
  // was not sent alongside.
  EXPECT_EQ(requests[0].get_header_value_count("Authorization"), 1u);
  EXPECT_EQ(requests[0].body, R"({"name":"a"})");

  EXPECT_EQ(requests[1].get_header_value("Content-Type"), "text/x-yaml; charset=utf-8");
  EXPECT_EQ(requests[1].body, "openapi: 3.0.0\n");

  EXPECT_EQ(requests[2].get_param_value("name"), "My Api");
  ASSERT_EQ(requests[2].files.size(), 1u);
  const auto& part = requests[2].files.begin()->second;
  EXPECT_EQ(part.name, "file");
  // The path is passed on as given, directories included.
  EXPECT_EQ(part.filename, "../specs/api.yaml");
  EXPECT_EQ(part.content_type, "application/octet-stream");
  EXPECT_EQ(part.content, "a: b\n");
  EXPECT_EQ(requests[2].get_header_value("Authorization"), "Bearer t");
}

TEST_F(TokenWrapperTest, EveryOperationSendsItsMethodWithTheToken) {
  for (const char* method : {"GET", "POST", "DELETE"}) server.On(method, "/any", Answer{204, ""});
  auto wrapper = NewTokenWrapper(*transport, "Bearer t", nullptr);
  const std::string url = server.URL("/any");
  const ExtraHeaders extra{{"X-Extra", "1"}};

  struct Case {
    const char* method;
    bool extraHeader;
    std::function<RequestResult()> call;
  };
  // The GET cases name no method and so also check that GET is the default.
  const std::vector<Case> cases{
      {"DELETE", false, [&] { return wrapper->Send({.method = "DELETE", .url = url}); }},
      {"DELETE", true, [&] { return wrapper->Send({.method = "DELETE", .url = url, .headers = extra}); }},
      {"GET", false, [&] { return wrapper->Send({.url = url}); }},
      {"GET", true, [&] { return wrapper->Send({.url = url, .headers = extra}); }},
      {"POST", false, [&] { return wrapper->Send({.method = "POST", .url = url}); }},
      {"POST", true, [&] { return wrapper->Send({.method = "POST", .url = url, .headers = extra}); }},
      {"POST", true,
       [&] { return wrapper->Send({.method = "POST", .url = url, .headers = extra, .file = RequestFile{"c", "f"}}); }},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto result = cases[i].call();
    ASSERT_TRUE(result.response) << i;
    EXPECT_EQ(result.response->status, 204) << i;
    const auto requests = server.Requests();
    // The server's record keeps growing, so after case i it holds i + 1 requests and the newest is
    // at index i. A retry or a lost request would shift that.
    ASSERT_EQ(requests.size(), i + 1);
    EXPECT_EQ(requests[i].method, cases[i].method) << i;
    EXPECT_EQ(requests[i].get_header_value("Authorization"), "Bearer t") << i;
    // Checked both ways: the extra header must arrive when given and be absent otherwise.
    EXPECT_EQ(requests[i].has_header("X-Extra"), cases[i].extraHeader) << i;
  }
}

// Requests in flight on several threads when the token expires: the refresh
// waits until every one of them has been refused, so they all overlap it.
class ConcurrentExpiryTest : public ::testing::Test {
 protected:
  static constexpr int kRequests = 8;

  void SetUp() override {
    // Runs on the server's threads, possibly several at once, hence the lock around the counter.
    // Requests with the new token are answered before it and are not counted.
    server.On("GET", "/r", [this](const httplib::Request& req) {
      if (req.get_header_value("Authorization") == "Bearer new") return Answer{200, "fine"};
      std::lock_guard lock(mutex);
      ++refused;
      allRefused.notify_all();
      return Answer{401, "{}"};
    });
  }

  // How the refresh ends once its wait is over.
  enum class Refreshed { Token, Failure, Exception };
  // A type of its own, so that a catch for it cannot take some other exception for the expected
  // one.
  struct RefreshBroke {};

  // The wait gives up the mutex, which lets the server's handler go on counting refusals. The
  // count is never reset, and the test is for "at least": a later refresh finds 9 refusals against
  // 8 and goes on at once, where an exact match would sit out the full ten seconds.
  RefreshFunc RefreshAfterAllRefused(Refreshed outcome) {
    return [this, outcome]() -> vantle::Result<std::string> {
      std::unique_lock lock(mutex);
      ++refreshCalls;
      // Bounded, so that a machine too slow to overlap them still ends the test.
      allRefused.wait_for(lock, std::chrono::seconds(10), [this] { return refused >= kRequests; });
      if (outcome == Refreshed::Exception) throw RefreshBroke{};
      if (outcome == Refreshed::Failure) return vantle::Fail("refresh token expired");
      return std::string("Bearer new");
    };
  }

  // Each thread writes only its own element of a vector sized beforehand, so no lock is needed,
  // and the results are read after the joins. Nothing is caught here: an exception out of Send
  // would end the process, so the test of a throwing refresh starts its own threads.
  std::vector<RequestResult> GetFromEveryThread(TokenWrapper& wrapper) {
    std::vector<RequestResult> results(kRequests);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRequests; ++i) {
      // The index is captured by value because the loop changes it while the threads run.
      threads.emplace_back([&, i] { results[i] = wrapper.Send({.url = server.URL("/r")}); });
    }
    for (auto& thread : threads) thread.join();
    return results;
  }

  StubServer server;
  std::unique_ptr<vantle::http::Transport> transport = vantle::http::NewCurlTransport();
  std::mutex mutex;
  std::condition_variable allRefused;
  int refused = 0;
  int refreshCalls = 0;
};

TEST_F(ConcurrentExpiryTest, OneRefreshServesEveryRequestRefusedWithTheOldToken) {
  auto wrapper = NewTokenWrapper(*transport, "Bearer old", RefreshAfterAllRefused(Refreshed::Token));
  for (const auto& result : GetFromEveryThread(*wrapper)) {
    ASSERT_TRUE(result.response);
    EXPECT_EQ(result.response->status, 200);
    EXPECT_EQ(result.body, "fine");
  }
  // A thread may learn of its refusal only after the refresh has ended. It was refused with the
  // old token, so it must take the new one rather than refresh again.
  EXPECT_EQ(refreshCalls, 1);
  // Each request went out once with each token.
  std::map<std::string, int> seen;
  for (const auto& req : server.Requests()) ++seen[req.get_header_value("Authorization")];
  // Sixteen requests in all, eight with each token. This relies on all eight being refused before
  // the refresh's wait runs out.
  EXPECT_EQ(seen, (std::map<std::string, int>{{"Bearer new", kRequests}, {"Bearer old", kRequests}}));
}

// One failure answers all eight requests, including any that reach the wrapper just after the
// refresh ended.
TEST_F(ConcurrentExpiryTest, AFailedRefreshFailsEveryRequestItServedWithoutAnotherRefresh) {
  auto wrapper = NewTokenWrapper(*transport, "Bearer old", RefreshAfterAllRefused(Refreshed::Failure));
  for (const auto& result : GetFromEveryThread(*wrapper)) {
    EXPECT_FALSE(result.response);
    EXPECT_EQ(result.errors, std::vector<std::string>{std::string(kTokenRefreshFailed)});
  }
  EXPECT_EQ(refreshCalls, 1);
  // A request made after that failure tries a refresh of its own, as one alone would.
  wrapper->Send({.url = server.URL("/r")});
  EXPECT_EQ(refreshCalls, 2);
}

// What the refresh throws (a configuration file that cannot be saved ends the
// run so) reaches every request refused with the token it was to replace,
// whether it waited for the refresh or came after it; none waits for ever.
TEST_F(ConcurrentExpiryTest, WhatTheRefreshThrowsReachesEveryRequestItServed) {
  auto wrapper = NewTokenWrapper(*transport, "Bearer old", RefreshAfterAllRefused(Refreshed::Exception));
  std::atomic<int> thrown{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kRequests; ++i) {
    threads.emplace_back([&] {
      try {
        wrapper->Send({.url = server.URL("/r")});
      } catch (const RefreshBroke&) {
        ++thrown;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // A Send that returned normally would not be counted, so equality means that every thread got
  // the exception.
  EXPECT_EQ(thrown, kRequests);
  EXPECT_EQ(refreshCalls, 1);
}

TEST(SharedRefresh, OneExpiryCostsOneRefreshForAllClients) {
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::atomic<int> calls{0};
  const SharedRefresh shared([&]() -> vantle::Result<std::string> {
    // A second entry before the first has left would raise the counter to 2; the yield gives other
    // threads a chance to try.
    if (++running > 1) overlapped = true;
    std::this_thread::yield();
    --running;
    // Numbering the tokens shows which refresh a client was served by.
    return "Bearer " + std::to_string(++calls);
  });
  std::vector<RefreshFunc> clients;
  for (int i = 0; i < 8; ++i) clients.push_back(shared.ForClient());

  // Eight clients refused with the first token at once: one refresh serves all.
  std::vector<std::thread> threads;
  for (const RefreshFunc& client : clients) {
    threads.emplace_back([&client] { EXPECT_EQ(client().value_or(""), "Bearer 1"); });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(calls, 1);

  // Refused again, now with the refreshed token: that is a new expiry.
  EXPECT_EQ(clients[3]().value_or(""), "Bearer 2");
  // Client 5 still had "Bearer 1" when client 3 brought in "Bearer 2", so it is handed that token
  // and the count stays at 2.
  EXPECT_EQ(clients[5]().value_or(""), "Bearer 2");
  EXPECT_EQ(calls, 2);
}

// Unlike a token, a failure that is over is not passed on: the second client asks after the first
// has failed, so call 2 is made and succeeds.
TEST(SharedRefresh, AFailedRefreshIsNotHandedToOtherClients) {
  int calls = 0;
  const SharedRefresh shared([&]() -> vantle::Result<std::string> {
    if (++calls == 1) return vantle::Fail("refused");
    return std::string("Bearer new");
  });
  const RefreshFunc first = shared.ForClient();
  const RefreshFunc second = shared.ForClient();
  EXPECT_FALSE(first());
  // The other client was refused too; it tries a refresh of its own.
  EXPECT_EQ(second().value_or(""), "Bearer new");
  EXPECT_EQ(calls, 2);
}

// A refresh given up on a limit is a reason the user could not guess: it comes
// after the refresh failure's own text; any other reason stays hidden.
TEST_F(TokenWrapperTest, ARefreshEndedByALimitKeepsItsReason) {
  server.On("GET", "/r", Answer{401, "{}"});
  const std::string reason = "Post \"http://uaa.localhost/oauth/token\": no answer from uaa.localhost for 1 second";
  // The error kind, not the text, decides whether the reason is shown.
  auto limited = NewTokenWrapper(*transport, "Bearer old", [&]() -> vantle::Result<std::string> {
    return vantle::Fail(reason, vantle::ErrorKind::LimitReached);
  });
  const auto result = limited->Send({.url = server.URL("/r")});
  EXPECT_FALSE(result.response);
  EXPECT_EQ(result.errors, (std::vector<std::string>{std::string(kTokenRefreshFailed), reason}));
  EXPECT_TRUE(result.limitReached);

  auto refused = NewTokenWrapper(*transport, "Bearer old", CountingRefresh(""));
  const auto plain = refused->Send({.url = server.URL("/r")});
  // CountingRefresh fails without naming a kind, so its "refresh token expired" does not appear.
  EXPECT_EQ(plain.errors, std::vector<std::string>{std::string(kTokenRefreshFailed)});
  EXPECT_FALSE(plain.limitReached);
}

// Clients refused while a shared refresh runs are released with its outcome,
// a failure or what it threw; whoever comes later tries a refresh of its own.
TEST(SharedRefresh, AFailingOrThrowingRefreshReleasesEveryClientWaitingForIt) {
  struct RefreshBroke {};
  for (const bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "throws" : "fails");
    constexpr int kClients = 6;
    std::mutex mutex;
    std::condition_variable arrived;
    int arrivals = 0;
    std::atomic<int> calls{0};
    // Holds the refresh until all six clients have announced themselves, to make them overlap it
    // as far as possible.
    const SharedRefresh shared([&]() -> vantle::Result<std::string> {
      ++calls;
      std::unique_lock lock(mutex);
      // Bounded, so that a machine too slow to overlap them still ends the test.
      arrived.wait_for(lock, std::chrono::seconds(10), [&] { return arrivals == kClients; });
      if (throws) throw RefreshBroke{};
      return vantle::Fail("refused");
    });
    std::vector<RefreshFunc> clients;
    for (int i = 0; i < kClients; ++i) clients.push_back(shared.ForClient());
    std::atomic<int> released{0};
    std::vector<std::thread> threads;
    for (const RefreshFunc& client : clients) {
      threads.emplace_back([&] {
        {
          // The block ends before the client is called, because the refresh needs the same mutex
          // to see the arrivals.
          std::lock_guard lock(mutex);
          ++arrivals;
        }
        arrived.notify_all();
        try {
          const auto refreshed = client();
          // Counts a client only if it got the outcome this round is about: the failure with its
          // text here, the exception below.
          if (!throws && !refreshed && refreshed.error().message == "refused") ++released;
        } catch (const RefreshBroke&) {
          if (throws) ++released;
        }
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(released, kClients);
    EXPECT_GE(calls, 1);
    // A client may have announced itself but not yet joined when the refresh ends, and then runs
    // one of its own. The number therefore depends on timing, from one shared refresh up to one
    // for each client.
    EXPECT_LE(calls, kClients);
  }
}

// The first lower-case "bearer" is replaced wherever it stands, even inside a word: in "Bearer
// abcbearerdef bearer" the leading word does not match, so the one within "abcbearerdef" changes
// and the last stays. Other spellings such as "BEARER" are left alone.
TEST(BearerToken, OnlyTheFirstLowerCaseSchemeWordIsCapitalised) {
  struct Case {
    const char* token;
    const char* cleaned;
  };
  for (const Case& c : {
           Case{"bearer abc", "Bearer abc"},
           Case{"Bearer abc", "Bearer abc"},
           Case{"Bearer abcbearerdef bearer", "Bearer abcBearerdef bearer"},
           Case{"bearer bearer", "Bearer bearer"},
           Case{"BEARER abc", "BEARER abc"},
           Case{"", ""},
       }) {
    EXPECT_EQ(BearerForm(c.token), c.cleaned) << c.token;
  }
}

}  // namespace
}  // namespace corvel::api
