/*
 * Runs the fetching of API documents from local addresses against a real HTTP server on the
 * loopback interface, through the curl transport. Each fixture test gets its own server, which
 * answers fixed paths and records the last request, so a test can check both the returned document
 * and what was sent. The server labels its bodies text/plain, so the expected content types must
 * come from the location and the body. Colours are a process-wide setting and are reset around
 * each test.
 */
#include "corvel/utils/local_fetch.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "corvel/english_texts.hpp"
#include "hostlib/http/transport.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::utils {
namespace {

using corvel::testing::UseEnglishTexts;

// The host is looked for as text anywhere in the argument, and the URL is not parsed. The rows fix
// both sides of that: false matches are accepted, and other spellings of the loopback address are
// missed.
TEST(IsLocalHost, IsAPlainTextTest) {
  struct Case {
    const char* url;
    bool local;
  };
  for (const Case& c : {
           Case{"http://localhost:3000/api", true},
           Case{"http://127.0.0.1/doc", true},
           Case{"http://[::1]:8080/x", true},
           Case{"http://0.0.0.0:80/spec", true},
           Case{"127.0.0.0/8", true},
           Case{"https://example.com/localhost-docs.yaml", true},  // any text holding the name
           Case{"http://127.0.0.2/doc", false},                     // no address range is evaluated
           Case{"http://LOCALHOST/doc", false},                     // case-sensitive
           Case{"http://[0:0:0:0:0:0:0:1]/doc", false},
           Case{"https://api.example.com/spec.json", false},
           Case{"", false},
       }) {
    EXPECT_EQ(IsLocalHost(c.url), c.local) << c.url;
  }
}

// A document server on the loopback interface, on a port of the system's choice.
class LocalDocumentServer {
 public:
  LocalDocumentServer() {
    // A YAML body under a .json name, so that the two clues disagree and the test shows which one
    // wins.
    server_.Get("/spec.json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("swagger: '2.0'\n", "text/plain");
    });
    server_.Get("/json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"swagger\": \"2.0\"}", "text/plain");
    });
    server_.Get("/yaml", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("swagger: '2.0'\ninfo:\n  title: Pets\n", "text/plain");
    });
    server_.Get("/gone", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("404 page not found", "text/plain");
    });
    server_.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    // A body that never ends.
    server_.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
      // Each call sends 1 MiB, so 256 pieces reach the limit of 268435456 bytes exactly and the
      // next one passes it. Once the client hangs up, write returns false, which ends the
      // response.
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        const std::string piece(1u << 20, ' ');
        return sink.write(piece.data(), piece.size());
      });
    });
    server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("a: b: c", "text/plain");
    });
    // Runs before the answer is sent, so the client sees it done.
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      // The handler runs on a server thread while the test reads the request from its own, hence
      // the lock on both sides.
      std::lock_guard lock(mutex_);
      lastRequest_ = req;
      // Unhandled passes the request on to the routes above; Handled would end it here without
      // their answer.
      return httplib::Server::HandlerResponse::Unhandled;
    });
    // Binding comes before the thread starts, so the port is known when the constructor returns.
    // The loop below then waits until the server is running.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The thread uses the server and the handler uses the mutex and the request, so it must have
  // ended before these members are destroyed.
  ~LocalDocumentServer() { Stop(); }

  void Stop() {
    server_.stop();
    // A test may stop the server early and the destructor stops it again; joinable is false the
    // second time, and joining then would throw.
    if (thread_.joinable()) thread_.join();
  }
  std::string URL(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Returns a copy made under the lock, so the caller can read it while the server goes on.
  httplib::Request lastRequest() {
    std::lock_guard lock(mutex_);
    return lastRequest_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  httplib::Request lastRequest_;
};

class GetSpecFromLocalhostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseEnglishTexts();
    vantle::terminal::SetColorsForTesting(false);
  }
  // Keeps a test that switched colours on from affecting the tests after it, even if it stopped at
  // a failed assertion.
  void TearDown() override { vantle::terminal::SetColorsForTesting(false); }

  std::unique_ptr<vantle::http::Transport> transport_ = vantle::http::NewCurlTransport();
  LocalDocumentServer server_;
};

TEST_F(GetSpecFromLocalhostTest, SniffsTheBodyWhateverTheStatus) {
  struct Case {
    const char* path;
    const char* document;
    const char* contentType;
  };
  // The 404 and the empty answer succeed too: the status is not examined, "404 page not found" is
  // a valid YAML scalar and an empty text is an empty YAML stream.
  for (const Case& c : {
           Case{"/spec.json", "swagger: '2.0'\n", "application/json"},  // the name decides
           Case{"/json", "{\"swagger\": \"2.0\"}", "application/json"},
           Case{"/yaml", "swagger: '2.0'\ninfo:\n  title: Pets\n", "text/x-yaml; charset=utf-8"},
           Case{"/gone", "404 page not found", "text/x-yaml; charset=utf-8"},
           Case{"/empty", "", "text/x-yaml; charset=utf-8"},
       }) {
    vantle::Result<LocalSpec> spec = GetSpecFromLocalhost(server_.URL(c.path), *transport_);
    ASSERT_TRUE(spec.has_value()) << c.path << ": " << spec.error().message;
    EXPECT_EQ(spec->document, c.document) << c.path;
    EXPECT_EQ(spec->contentType, c.contentType) << c.path;
  }
}

TEST_F(GetSpecFromLocalhostTest, SendsAPlainGetWithoutAuthorization) {
  ASSERT_TRUE(GetSpecFromLocalhost(server_.URL("/yaml?v=2"), *transport_).has_value());
  const httplib::Request request = server_.lastRequest();
  EXPECT_EQ(request.method, "GET");
  // httplib splits the query off the path, so "/yaml?v=2" arrives as the path "/yaml" and the
  // parameter v.
  EXPECT_EQ(request.path, "/yaml");
  EXPECT_EQ(request.get_param_value("v"), "2");
  EXPECT_FALSE(request.has_header("Authorization"));
  EXPECT_TRUE(request.body.empty());
}

TEST_F(GetSpecFromLocalhostTest, ABodyOfNoKnownFormatIsAnError) {
  vantle::Result<LocalSpec> spec = GetSpecFromLocalhost(server_.URL("/broken"), *transport_);
  ASSERT_FALSE(spec.has_value());
  EXPECT_EQ(spec.error().message, "Unable to determine type of Swagger");
}

TEST_F(GetSpecFromLocalhostTest, NoServerNamesTheLocationAndTheCause) {
  // The address is taken while the server runs and used after it has stopped, so nothing listens
  // on that port any more.
  const std::string url = server_.URL("/spec");
  server_.Stop();
  vantle::Result<LocalSpec> spec = GetSpecFromLocalhost(url, *transport_);
  ASSERT_FALSE(spec.has_value());
  const std::string prefix = "Unable to retrieve the Swagger definition from URL '" + url + "':\n";
  EXPECT_EQ(spec.error().message.substr(0, prefix.size()), prefix);
  EXPECT_GT(spec.error().message.size(), prefix.size());  // the transport's own reason follows

  // With colours on, the address and the reason each get their own colour, and the message must
  // end with a reset so that later terminal output is not coloured.
  vantle::terminal::SetColorsForTesting(true);
  spec = GetSpecFromLocalhost(url, *transport_);
  ASSERT_FALSE(spec.has_value());
  const std::string coloured =
      "Unable to retrieve the Swagger definition from URL '\x1b[1;34m" + url + "\x1b[0m':\n\x1b[0;37m";
  EXPECT_EQ(spec.error().message.substr(0, coloured.size()), coloured);
  EXPECT_TRUE(spec.error().message.ends_with("\x1b[0m"));
}

TEST_F(GetSpecFromLocalhostTest, ADocumentPastTheLimitIsRefusedAsSoonAsItPassesIt) {
  // The body has no end, so this test can finish only if the transfer is cut off while it is
  // running; a size check after the download would not be reached.
  vantle::Result<LocalSpec> endless = GetSpecFromLocalhost(server_.URL("/endless"), *transport_);
  ASSERT_FALSE(endless.has_value());
  EXPECT_EQ(endless.error().message, "Unable to retrieve the Swagger definition from URL '" + server_.URL("/endless") +
                                         "':\nthe document is larger than the limit of 268435456 bytes (256 MiB)");
}

TEST_F(GetSpecFromLocalhostTest, AMalformedLocationIsReportedLikeAnUnreachableOne) {
  // The port is not a number, so the request fails before any server is contacted, yet the message
  // has the same opening as for an unreachable one.
  vantle::Result<LocalSpec> spec = GetSpecFromLocalhost("http://localhost:notaport/spec", *transport_);
  ASSERT_FALSE(spec.has_value());
  EXPECT_TRUE(spec.error().message.starts_with(
      "Unable to retrieve the Swagger definition from URL 'http://localhost:notaport/spec':\n"));
}

}  // namespace
}  // namespace corvel::utils
