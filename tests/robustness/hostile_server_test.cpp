// Hostile servers: what huge, foreign or mistyped answers, a service that
// refuses every token, a job that never ends and redirects to another host do to
// the validator, generator and Cloud Foundry clients over the real transport.
// Every run must end with its message, without a crash, without requests sent
// back to back, and without the token ever reaching another host.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "corvel/api/client_factory.hpp"
#include "corvel/api/cloud_foundry_api.hpp"
#include "corvel/api/corvel_client.hpp"
#include "corvel/api/openapi_validator.hpp"
#include "corvel/commands/app_table.hpp"
#include "corvel/commands/service_text.hpp"
#include "corvel/english_texts.hpp"
#include "hostlib/http/test_server.hpp"
#include "hostlib/http/transport.hpp"
#include "support/temp_dir.hpp"

namespace corvel::api {
namespace {

using corvel::testing::TestServer;
using Clock = std::chrono::steady_clock;

// Serves as the chunk size of the streamed bodies: 100 chunks make 104,857,600 bytes, well past
// the 67,108,864 of the 64 MiB limit the test expects.
constexpr std::size_t kMiB = 1024 * 1024;
// The token the clients start with. Servers that record it saw a request made before a refresh, or
// one that needed none; a request after the first refresh carries "Bearer refreshed-token-1"
// instead.
constexpr const char* kToken = "Bearer first-token";

// The moments requests arrived and the Authorization each carried.
class Arrivals {
 public:
  // Runs on the server's threads while the test reads from its own, hence the lock. Both vectors
  // grow under the same lock, so index i in one and in the other is the same request, and the
  // times are in ascending order. A missing header is stored as "<absent>", which keeps it apart
  // from a header sent empty.
  void Add(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    times_.push_back(Clock::now());
    authorizations_.push_back(request.has_header("Authorization") ? request.get_header_value("Authorization")
                                                                   : "<absent>");
  }
  // For a listener that closes the connection without reading it: the arrival counts and is timed
  // like a request, and a placeholder keeps the two vectors the same length.
  void AddConnection() {
    std::lock_guard lock(mutex_);
    times_.push_back(Clock::now());
    authorizations_.push_back("<no request read>");
  }
  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return times_.size();
  }
  // Returns a copy, so a caller can loop over it without holding the lock while the server may
  // still be adding entries.
  std::vector<std::string> Authorizations() const {
    std::lock_guard lock(mutex_);
    return authorizations_;
  }
  // The shortest time between two requests that followed each other.
  Clock::duration ShortestGap() const {
    // Arrivals at 0, 5 and 11 ms give 5 ms. With fewer than two arrivals the loop does not run and
    // the result is the largest duration, which passes every "at least" check; callers therefore
    // first require a count of two or more.
    std::lock_guard lock(mutex_);
    Clock::duration shortest = Clock::duration::max();
    for (std::size_t i = 1; i < times_.size(); ++i) shortest = std::min(shortest, times_[i] - times_[i - 1]);
    return shortest;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Clock::time_point> times_;
  std::vector<std::string> authorizations_;
};

// A server that answers every GET and POST the same way and records arrivals.
class AnsweringServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  // The route lambda reaches arrivals and handler_ through `this`. server_ is declared last, so it
  // is destroyed first, while the two members its routes use still exist. Keep that order when
  // adding members.
  explicit AnsweringServer(Handler handler) : handler_(std::move(handler)) {
    auto serve = [this](const httplib::Request& request, httplib::Response& response) {
      // Recorded before the handler answers, so by the time a client has its response the request
      // is already counted, and a test can read the arrivals right after an operation returns.
      arrivals.Add(request);
      handler_(request, response);
    };
    server_->Get(".*", serve);
    server_->Post(".*", serve);
    // A kept-alive idle connection would hold the server's stop until it times out.
    server_->set_keep_alive_max_count(1);
    // Comes last in the constructor: the routes and the keep-alive limit must be in place before
    // the first connection can arrive.
    server_.Start();
  }

  // Another host name for the same listener, such as "localhost", lets the redirect test reach one
  // server under two names.
  std::string URL(const std::string& host = "127.0.0.1") const { return server_.URL(host); }
  int port() const { return server_.port(); }

  Arrivals arrivals;

 private:
  Handler handler_;
  TestServer server_;
};

// Labels the body as JSON whatever it holds, so an HTML page or broken text reaches the client's
// decoder under a content type that promises JSON.
void Reply(httplib::Response& response, int status, const std::string& body) {
  response.status = status;
  response.set_content(body, "application/json");
}

// A listener that accepts each connection and closes it at once: a request that
// gets no response at all.
class ClosingListener {
 public:
  // The zeroed address leaves the port at 0, which makes the system pick a free one; getsockname
  // then writes the chosen port back into `address`. The thread starts only after the whole setup
  // has succeeded.
  ClosingListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The order matters: the `||` chain stops at the first failure, so bind is not tried on a bad
    // descriptor, and getsockname runs once bind has assigned the port.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 16) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("closing listener: cannot listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      while (!stop_) {
        // Waits at most 20 ms at a time so that the loop looks at stop_ again soon. A plain
        // blocking accept would keep the destructor's join waiting until some client connected.
        pollfd waiting{fd_, POLLIN, 0};
        // Zero is a timeout and a negative value an error or an interrupting signal; in both cases
        // there is no connection to accept, and the loop goes round to check stop_.
        if (::poll(&waiting, 1, 20) <= 0) continue;
        const int connection = ::accept(fd_, nullptr, nullptr);
        if (connection < 0) continue;
        // Counted before the close, so the arrival is on record by the time the client notices
        // that the connection has gone.
        arrivals.AddConnection();
        ::close(connection);
      }
    });
  }
  ~ClosingListener() {
    // Flag, join, close, in this order: closing the descriptor while the thread still runs would
    // let it poll a closed number, or one that has since been given to another socket.
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  std::string URL() const { return "http://127.0.0.1:" + std::to_string(port_); }

  Arrivals arrivals;

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A refresh function that counts its calls.
struct CountingRefresh {
  int calls = 0;
  bool succeeds = true;
  // The function holds a pointer to this struct, so copies of it share one counter, and the struct
  // must outlive the clients that use it; the tests declare it before them. `succeeds` is read at
  // call time, and a failing call is counted too. The number in the token tells which refresh
  // produced it.
  RefreshFunc Func() {
    return [this]() -> vantle::Result<std::string> {
      ++calls;
      if (!succeeds) return vantle::Fail("the refresh token was revoked");
      return std::string("Bearer refreshed-token-") + std::to_string(calls);
    };
  }
};

// For clients whose server never refuses the token.
RefreshFunc UnusedRefresh() {
  return []() -> vantle::Result<std::string> { return vantle::Fail("no refresh expected"); };
}

// The three clients, all aimed at `baseURL`, made as the commands make them.
struct Clients {
  // The same refresh goes to all three clients, so one counter covers them together. Members are
  // initialised in the order they are declared: the factory needs `base`, and the clients need the
  // factory. The default pause of 1 ms keeps polling tests fast; tests that measure the pauses
  // pass a longer one.
  Clients(vantle::http::Transport& transport, const std::string& baseURL, RefreshFunc refresh,
          std::chrono::milliseconds pauseUnit = std::chrono::milliseconds(1))
      : base(baseURL),
        factory(transport, ClientSettings{.endpoints = {"example.test", base, base, base, base, base},
                                          .pauseUnit = pauseUnit}),
        validator(factory.NewOpenAPIValidator("https://api.ng.example.test", "org", kToken, refresh)),
        generator(factory.NewGenerator("https://api.ng.example.test", "org", kToken, refresh)),
        cloudFoundry(factory.NewCloudFoundryAPI("https://api.ng.example.test", kToken, refresh)) {}

  std::string base;
  ClientFactory factory;
  std::unique_ptr<OpenAPIValidator> validator;
  std::unique_ptr<Generator> generator;
  std::unique_ptr<CloudFoundryAPI> cloudFoundry;
};

// Each operation as one line of outcome: "ok" or "ok: <value>", or "error: <message>".
template <class T>
std::string Outcome(const Generation<T>& result) {
  if (!result) return "error: " + corvel::commands::GenerationFailureText(result.error());
  // Has to be `if constexpr`: for a T that is not a string, the concatenation would not compile. A
  // finished download thus reads "ok: <path>", while a finished wait reads just "ok".
  if constexpr (std::is_same_v<T, std::string>) return "ok: " + *result;
  return "ok";
}
std::string Outcome(const Verdict& verdict) {
  return verdict.Valid() ? "ok" : "error: " + corvel::commands::VerdictText(verdict);
}

// The outcomes of `sdk list`, `list SPACE` and `-a APP` as their commands
// word them.
std::string ListOutcome(Clients& c) {
  // Takes what the command would print; it is dropped here, since the outcome is built from the
  // returned value alone.
  std::ostringstream out;
  const auto table =
      corvel::commands::ValidatedAppsTable({*c.cloudFoundry, *c.validator, c.factory.transport()}, "space-1", true, out);
  if (!table) return "error: " + table.error().message;
  // Two levels are unpacked: a failed call is handled above, and a call that succeeded without a
  // table means an empty space. Both texts start with "error: ", so a test that must tell them
  // apart also has to look at the rest of the message.
  return *table ? "ok" : "error: There are no apps in this space";
}
std::string SpaceOutcome(Clients& c, const std::string& base) {
  const auto guid = c.cloudFoundry->GetSpaceGUID(base, "dev", "user-1");
  if (!guid) return "error: " + guid.error().message;
  // The first `*` opens the result, the second the optional inside it: an answer without a space
  // is a successful call with nothing in it, and gets its own text.
  return *guid ? "ok: " + **guid : "error: no such space";
}
// Two steps: the document is asked for only once the app has been found. A server that refuses the
// lookup therefore sees no request for the document.
std::string AppDocumentOutcome(Clients& c) {
  const auto app = c.cloudFoundry->FindApp("app", "space-1");
  if (!app) return "error: " + app.error().message;
  if (!*app) return "error: no such app";
  const AppDocument document = c.cloudFoundry->GetAppDocument(**app);
  if (document.kind == AppDocument::Kind::URL) return "ok: " + document.url;
  return "error: " + corvel::commands::AppDocumentText(document, "app");
}

// Fills in only what a download needs here: the URL points at the test server, which then sees the
// request for the archive at that path.
models::CorvelResponse JobAt(const std::string& url) {
  models::CorvelResponse response;
  response.Job.ID = "job-1";
  response.Job.URL = url;
  return response;
}

// The clients come in as a parameter, so one list serves every server a test sets up. `baseURL` is
// there for the space lookup, which takes the address as an argument; the others ignore it.
struct Operation {
  std::string name;
  std::function<std::string(Clients&, const std::string& baseURL)> run;
};

// The names are keys as well as labels: tests pick or skip operations by comparing them, and a
// name that matches nothing is passed over silently. Change a name here and in those comparisons
// together. The download is not listed, because it needs a job and a target directory; its tests
// call it directly.
const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      {"validate from URL",
       [](Clients& c, const std::string&) {
         return Outcome(c.validator->Validate(DocumentURL{"https://docs.example.test/openapi.json"}));
       }},
      {"validate local text",
       [](Clients& c, const std::string&) {
         return Outcome(c.validator->Validate(ServedDocument{"{}", "application/json"}));
       }},
      {"submit from URL",
       [](Clients& c, const std::string&) {
         return Outcome(c.generator->Submit("MyApi", DocumentURL{"https://docs.example.test/a.json"}, "go"));
       }},
      {"wait for the job", [](Clients& c, const std::string&) { return Outcome(c.generator->WaitForSDKJobToFinish("job-1")); }},
      {"list the space's apps", [](Clients& c, const std::string&) { return ListOutcome(c); }},
      {"find the space", [](Clients& c, const std::string& base) { return SpaceOutcome(c, base); }},
      {"find an app's document", [](Clients& c, const std::string&) { return AppDocumentOutcome(c); }},
  };
  return operations;
}

// Searching backwards from position 0 can match only at the very start, so a long text is not
// scanned.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class HostileServerTest : public ::testing::Test {
 protected:
  // The expected outcomes are English wording, so the texts must be set before an operation builds
  // a message.
  HostileServerTest() { corvel::testing::UseEnglishTexts(); }

  // Each test gets a new fixture and so its own transport. The Clients objects take it by
  // reference and are locals of the test body, so they are gone before it is.
  std::unique_ptr<vantle::http::Transport> transport = vantle::http::NewCurlTransport();
};

TEST_F(HostileServerTest, HugeBodiesEndWithAMessage) {
  // 100 MB streamed in 1 MB chunks: not JSON, then one long JSON string where a
  // record is expected.
  struct Body {
    std::string name;
    std::string head, tail;
    std::vector<std::pair<std::string, std::string>> expected;  // operation, how its outcome starts
  };
  // An answer kept in memory is cut at 64 MiB, before it is decoded.
  const std::string cut = "error: An unexpected error occurred.\nError: [";
  const std::vector<Body> bodies = {
      {"100 MB of bytes", "", "", {{"validate from URL", cut}, {"wait for the job", cut}}},
      {"a JSON string of 100 MB", "\"", "\"", {{"submit from URL", cut}, {"list the space's apps", "error: ["}}},
  };
  for (const Body& body : bodies) {
    AnsweringServer server([&body](const httplib::Request&, httplib::Response& response) {
      response.status = 200;
      // Shared, because the provider runs after this handler has returned and may be copied: the
      // megabyte must outlive the handler and need not be duplicated.
      auto chunk = std::make_shared<std::string>(kMiB, 'x');
      response.set_chunked_content_provider(
          "application/json", [chunk, &body, sent = 0](std::size_t, httplib::DataSink& sink) mutable {
            // One call sends one chunk. The first call puts the head before it, calls 1 to 100
            // send the chunks, and call 101 sends the tail and ends the body. `sent` belongs to
            // the provider of one response, so a further request starts again at 0.
            if (sent == 0 && !body.head.empty()) sink.write(body.head.data(), body.head.size());
            if (sent < 100) {
              sink.write(chunk->data(), chunk->size());
              ++sent;
              return true;
            }
            if (!body.tail.empty()) sink.write(body.tail.data(), body.tail.size());
            sink.done();
            return true;
          });
    });
    Clients clients(*transport, server.URL(), UnusedRefresh());
    for (const auto& [name, expected] : body.expected) {
      SCOPED_TRACE(body.name + ", " + name);
      for (const auto& operation : Operations()) {
        if (operation.name != name) continue;
        const std::string outcome = operation.run(clients, server.URL());
        EXPECT_TRUE(StartsWith(outcome, expected)) << outcome.substr(0, 300);
        // The listing words its failure differently and is checked by its start alone; the
        // outcomes with the common prefix must also name the limit.
        if (expected == cut) {
          EXPECT_NE(outcome.find("larger than 64 MiB"), std::string::npos) << outcome;
        }
      }
    }
  }
}

TEST_F(HostileServerTest, ForeignAndMistypedAnswersEndWithAMessage) {
  const std::vector<std::string> bodies = {
      "<html><body>Bad Gateway</body></html>",
      "[1, 2, 3]",
      "null",
      R"({"status": 5, "details": "none", "messages": {"message": 1}})",
      R"({"job": "job-1", "status": ["FINISHED"], "message": false})",
      R"({"total_results": "many", "resources": {"entity": 1}})",
      R"({"total_results": 1, "resources": [{"metadata": 5, "entity": []}]})",
      R"({"total_results": 1, "resources": [null, 7, "app"]})",
      R"({"message": {"nested": [[[[[[[[[[]]]]]]]]]]}, "errors": [{"code": 1, "field": null}]})",
  };
  // Status 200 puts the burden on the decoder, while 400 and 500 send the same bodies down the
  // error paths. Three statuses, nine bodies and seven operations make 189 runs.
  for (const int status : {200, 400, 500}) {
    for (const auto& body : bodies) {
      AnsweringServer server([&](const httplib::Request&, httplib::Response& response) { Reply(response, status, body); });
      Clients clients(*transport, server.URL(), UnusedRefresh());
      for (const auto& operation : Operations()) {
        SCOPED_TRACE(std::to_string(status) + " " + body + ", " + operation.name);
        // All seven operations share this server, so the wait's own requests are the difference
        // from this count.
        const std::size_t before = server.arrivals.Count();
        const std::string outcome = operation.run(clients, server.URL());
        // None of these answers says a document is valid, lists an app or finds the
        // space; a submit may be accepted and a wait may run out of polls.
        if (operation.name == "submit from URL" && status == 200) {
          // With status 200 a submit counts as accepted whatever the body says, even an HTML page.
          EXPECT_EQ(outcome, "ok");
        } else if (operation.name == "wait for the job") {
          EXPECT_LE(server.arrivals.Count() - before, 20u);
        } else {
          EXPECT_TRUE(StartsWith(outcome, "error: ")) << outcome;
          // The prefix alone is not enough: some message text must follow it.
          EXPECT_GT(outcome.size(), std::string("error: ").size());
        }
      }
    }
  }
}

TEST_F(HostileServerTest, RefusedTokenIsRefreshedOnceThenTheMessage) {
  // Every request is refused, the refreshed token too.
  struct Expectation {
    std::string operation;
    std::string outcome;  // how the outcome starts
  };
  const std::vector<Expectation> expectations = {
      {"validate from URL", "error: An unexpected error occurred"},
      {"validate local text", "error: An unexpected error occurred"},
      {"submit from URL", "error: Unable to generate the SDK\nError: "},
  };
  for (const auto& expectation : expectations) {
    SCOPED_TRACE(expectation.operation);
    // A new server and counter for each operation, so the recorded arrivals belong to that
    // operation alone.
    AnsweringServer server([](const httplib::Request&, httplib::Response& response) {
      Reply(response, 401, R"({"message": "Invalid Auth Token", "error_code": "CF-InvalidAuthToken"})");
    });
    CountingRefresh refresh;
    Clients clients(*transport, server.URL(), refresh.Func());
    for (const auto& operation : Operations()) {
      if (operation.name != expectation.operation) continue;
      const std::string outcome = operation.run(clients, server.URL());
      EXPECT_TRUE(StartsWith(outcome, expectation.outcome)) << outcome;
    }
    EXPECT_EQ(refresh.calls, 1);
    // Comparing the whole list checks three things at once: exactly two requests were sent, in
    // this order, and the second carried the refreshed token. A third attempt would make the list
    // longer and fail.
    EXPECT_EQ(server.arrivals.Authorizations(),
              (std::vector<std::string>{kToken, "Bearer refreshed-token-1"}));
  }
}

TEST_F(HostileServerTest, RefusedCloudFoundryAnswersAreNotAnEmptySpace) {
  // An error answer decodes as an empty page; it must not read as a space without
  // apps or as a space that does not exist. A refused token is refreshed once.
  struct Refusal {
    int status;
    std::string body;
    std::string reason;  // what the message must carry
    // Two for the 401, the first attempt and the one after the refresh; one for the other
    // statuses, which a new token would not help.
    std::size_t requests;
  };
  const std::vector<Refusal> refusals = {
      {401, R"({"code": 1000, "description": "Invalid Auth Token", "error_code": "CF-InvalidAuthToken"})",
       "Invalid Auth Token", 2},
      {404, R"({"code": 40004, "description": "The app space could not be found", "error_code": "CF-SpaceNotFound"})",
       "The app space could not be found", 1},
      {500, "{}", "HTTP 500", 1},
  };
  for (const auto& refusal : refusals) {
    for (const std::string name : {"list the space's apps", "find the space", "find an app's document"}) {
      SCOPED_TRACE(name + " answered " + std::to_string(refusal.status));
      AnsweringServer server([&refusal](const httplib::Request&, httplib::Response& response) {
        Reply(response, refusal.status, refusal.body);
      });
      CountingRefresh refresh;
      Clients clients(*transport, server.URL(), refresh.Func());
      for (const auto& operation : Operations()) {
        if (operation.name != name) continue;
        const std::string outcome = operation.run(clients, server.URL());
        EXPECT_TRUE(StartsWith(outcome, "error: ")) << outcome;
        // This is what rules out a false "no apps" or "no such space", since those texts begin
        // with "error: " too. The 500 answer has no description, so the status itself must appear.
        EXPECT_NE(outcome.find(refusal.reason), std::string::npos) << outcome;
      }
      EXPECT_EQ(refresh.calls, refusal.status == 401 ? 1 : 0);
      EXPECT_EQ(server.arrivals.Count(), refusal.requests);
    }
  }
}

TEST_F(HostileServerTest, FailedRefreshEndsWithItsMessage) {
  for (const auto& operation : Operations()) {
    if (operation.name == "wait for the job") continue;  // a wait polls on; see the next test
    SCOPED_TRACE(operation.name);
    AnsweringServer server([](const httplib::Request&, httplib::Response& response) { Reply(response, 401, "{}"); });
    CountingRefresh refresh;
    refresh.succeeds = false;
    Clients clients(*transport, server.URL(), refresh.Func());
    const std::string outcome = operation.run(clients, server.URL());
    EXPECT_TRUE(StartsWith(outcome, "error: ")) << outcome;
    EXPECT_NE(outcome.find("Token failed to refresh"), std::string::npos) << outcome;
    EXPECT_EQ(refresh.calls, 1);
    // Without a new token there is nothing to try again with, so the refused request stays the
    // only one.
    EXPECT_EQ(server.arrivals.Count(), 1u);
  }
}

TEST_F(HostileServerTest, JobThatNeverEndsIsPolledWithPausesAndBounded) {
  constexpr auto kPause = std::chrono::milliseconds(5);
  struct Case {
    std::string name;
    int status;
    std::string body;
    bool refreshSucceeds;
  };
  const std::vector<Case> cases = {
      {"always running", 200, R"({"status": "RUNNING"})", true},
      {"a status nobody knows", 202, R"({"status": "QUEUED"})", true},
      {"a server error that decodes", 500, R"({"message": "busy"})", true},
      {"refused with a working refresh", 401, R"({"message": "no"})", true},
      {"refused and the refresh fails", 401, R"({"message": "no"})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnsweringServer server([&](const httplib::Request&, httplib::Response& response) { Reply(response, c.status, c.body); });
    CountingRefresh refresh;
    refresh.succeeds = c.refreshSucceeds;
    Clients clients(*transport, server.URL(), refresh.Func(), kPause);
    // Running out of polls is not a failure of the wait: it returns "ok" although no answer
    // reported an end. The download is the step that reports an unfinished job.
    EXPECT_EQ(Outcome(clients.generator->WaitForSDKJobToFinish("job-1")), "ok");
    // One request per poll, two when the token was refreshed; never back to back
    // except a refresh's second attempt.
    const std::size_t perPoll = c.status == 401 && c.refreshSucceeds ? 2 : 1;
    EXPECT_GE(server.arrivals.Count(), 2u);
    EXPECT_LE(server.arrivals.Count(), 21 * perPoll);
    if (perPoll == 1) {
      // The bound is 5 ms * 4 / 5 = 4 ms. Arrivals are timed at the server, where a late first
      // request and a prompt second one can look closer together than the pause between them.
      EXPECT_GE(server.arrivals.ShortestGap(), kPause * 4 / 5);
    }
    EXPECT_LE(refresh.calls, 21);
  }
}

TEST_F(HostileServerTest, PollsWithoutAnyResponsePauseAndStop) {
  constexpr auto kPause = std::chrono::milliseconds(5);
  ClosingListener listener;
  Clients clients(*transport, listener.URL(), UnusedRefresh(), kPause);
  EXPECT_EQ(Outcome(clients.generator->WaitForSDKJobToFinish("job-1")), "ok");
  // Needed for the gap check below, which would pass without measuring anything if there were
  // fewer than two connections.
  EXPECT_GE(listener.arrivals.Count(), 2u);
  EXPECT_LE(listener.arrivals.Count(), 21u);
  // A connection tried again at once, without the pause, would show up here as a gap close to
  // zero.
  EXPECT_GE(listener.arrivals.ShortestGap(), kPause * 4 / 5);
}

TEST_F(HostileServerTest, ArchiveThatNeverComesEndsWithItsMessage) {
  AnsweringServer server([](const httplib::Request&, httplib::Response& response) { Reply(response, 409, "{}"); });
  Clients clients(*transport, server.URL(), UnusedRefresh());
  corvel::testing::TempDir dir;
  const auto outcome = Outcome(clients.generator->DownloadSDK(JobAt(server.URL() + "/archive"), dir.str(), "MyApi", "go"));
  EXPECT_TRUE(StartsWith(outcome, "error: The Corvel job is not complete and is taking longer than expected."))
      << outcome;
  // The refusal is final for the download: it does not ask again.
  EXPECT_EQ(server.arrivals.Count(), 1u);
}

TEST_F(HostileServerTest, RedirectToAnotherHostNeverCarriesTheToken) {
  // The second server answers as each client wants, so that every operation
  // goes as far as it can after the redirect.
  AnsweringServer other([](const httplib::Request& request, httplib::Response& response) {
    // Answers are chosen by the end of the path, which works because the first server's redirect
    // keeps the path it was asked for.
    if (request.path.ends_with("/status")) return Reply(response, 200, R"({"status": "FINISHED"})");
    if (request.path.ends_with("/apps")) return Reply(response, 200, R"({"total_results": 0, "resources": []})");
    // A zip archive without entries: an end of central directory record alone.
    if (request.path.ends_with("/archive")) return Reply(response, 200, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    // One body serves both remaining kinds of request: the validator finds its status, and a
    // submit finds its job.
    Reply(response, 200, R"({"status": "PASS", "job": {"id": "job-1", "url": "x"}})");
  });
  struct Target {
    std::string name;
    std::string base;
  };
  const std::vector<Target> targets = {
      {"another host name", other.URL("localhost")},
      {"another port of the same address", other.URL("127.0.0.1")},
  };
  for (const auto& target : targets) {
    // After a 302 a client may turn a POST into a GET, while 307 and 308 keep the method and the
    // body. The servers route both methods, so the request arrives either way.
    for (const int code : {302, 307, 308}) {
      AnsweringServer first([&](const httplib::Request& request, httplib::Response& response) {
        response.status = code;
        response.set_header("Location", target.base + request.path);
      });
      Clients clients(*transport, first.URL(), UnusedRefresh());
      for (const auto& operation : Operations()) {
        if (operation.name == "find an app's document") continue;  // the same request as listing
        SCOPED_TRACE(target.name + ", " + std::to_string(code) + ", " + operation.name);
        // `other` lives through all targets and codes, so its total says nothing about one
        // operation; only growth from here shows that this redirect was followed.
        const std::size_t seenBefore = other.arrivals.Count();
        operation.run(clients, first.URL());
        EXPECT_GT(other.arrivals.Count(), seenBefore);  // the redirect was followed
      }
      {
        SCOPED_TRACE(target.name + ", " + std::to_string(code) + ", download");
        corvel::testing::TempDir dir;
        const std::size_t seenBefore = other.arrivals.Count();
        const auto download = clients.generator->DownloadSDK(JobAt(first.URL() + "/archive"), dir.str(), "MyApi", "go");
        // The download has to succeed through the redirect, which shows that the archive was
        // fetched from the other server without a token.
        EXPECT_EQ(Outcome(download), "ok: " + dir.str() + "/MyApi.zip");
        EXPECT_GT(other.arrivals.Count(), seenBefore);
      }
      // The first server got the token every time, the other never.
      for (const auto& seen : first.arrivals.Authorizations()) EXPECT_EQ(seen, kToken);
    }
  }
  for (const auto& seen : other.arrivals.Authorizations()) EXPECT_EQ(seen, "<absent>");
  // The loop above would also pass on an empty list, so at least one request must have arrived for
  // it to mean something.
  EXPECT_GT(other.arrivals.Count(), 0u);
}

TEST_F(HostileServerTest, RedirectLoopEndsWithItsMessage) {
  AnsweringServer server([&](const httplib::Request& request, httplib::Response& response) {
    response.status = 302;
    // Sends the client back to the same path on the same server, so following the redirect can
    // never end by itself.
    response.set_header("Location", request.path);
  });
  Clients clients(*transport, server.URL(), UnusedRefresh());
  const std::string outcome = Outcome(clients.validator->Validate(DocumentURL{"https://docs.example.test/a"}));
  EXPECT_NE(outcome.find("stopped after 10 redirects"), std::string::npos) << outcome;
  // The first request plus ten followed redirects make 11.
  EXPECT_LE(server.arrivals.Count(), 11u);
}

}  // namespace
}  // namespace corvel::api
