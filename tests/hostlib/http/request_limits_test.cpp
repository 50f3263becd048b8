// The limits of one request: a connection not made in time, a transfer that
// stands still, an answer too large to hold; and what a callback throws.
#include "hostlib/http/request_limits.hpp"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "hostlib/http/test_server.hpp"
#include "hostlib/http/transport.hpp"
#include "support/meeting.hpp"

namespace vantle::http {
namespace {

using corvel::testing::Meeting;
using corvel::testing::TestServer;
using std::chrono::seconds;

// A loopback listener that never accepts. The kernel still completes up to
// `backlog` + 1 connections and takes their requests, which nobody answers;
// once that many are made, a new one is never completed.
class Unanswering {
 public:
  explicit Unanswering(int backlog) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd_, backlog) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("no loopback listener");
    }
    port_ = ntohs(address.sin_port);
    address_ = address;
  }
  Unanswering(const Unanswering&) = delete;
  Unanswering& operator=(const Unanswering&) = delete;
  ~Unanswering() {
    for (int fd : fillers_) close(fd);
    close(fd_);
  }

  // Takes the room of the listener's queue, so that the next connection waits
  // for an answer to its first packet that never comes.
  void Fill() {
    int connected = socket(AF_INET, SOCK_STREAM, 0);
    connect(connected, reinterpret_cast<const sockaddr*>(&address_), sizeof address_);
    fillers_.push_back(connected);
    // Should the first not be counted yet, this one takes the place.
    int pending = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(pending, reinterpret_cast<const sockaddr*>(&address_), sizeof address_);
    fillers_.push_back(pending);
  }

  std::string URL(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int fd_ = -1;
  int port_ = 0;
  sockaddr_in address_{};
  std::vector<int> fillers_;
};

std::unique_ptr<Transport> TransportWithin(seconds limit) {
  TransportOptions options;
  options.timeLimits = TimeLimits{limit, limit};
  return NewCurlTransport(options);
}

TEST(TimeLimits, TheHostSettingReplacesBothFiguresWhenAboveZero) {
  struct Case {
    std::int64_t setting;
    seconds limit;
  };
  for (const Case& c : {Case{0, seconds(60)}, Case{-5, seconds(60)}, Case{1, seconds(1)}, Case{300, seconds(300)},
                        Case{std::int64_t{1} << 50, seconds(0x7fffffff)}}) {
    EXPECT_EQ(TimeLimitsFromSetting(c.setting), (TimeLimits{c.limit, c.limit})) << c.setting;
  }
}

TEST(TimeLimits, ReasonsNameTheHostSafelyAndTheLimit) {
  EXPECT_EQ(NoAnswerReason("devservice.us-south.localhost", seconds(60)),
            "no answer from devservice.us-south.localhost for 60 seconds");
  EXPECT_EQ(NoConnectionReason("a.example", seconds(1)), "no connection to a.example within 1 second");
  EXPECT_EQ(AnswerTooLargeReason("a.example", kMaxHeldBodyBytes), "the answer from a.example is larger than 64 MiB");
  EXPECT_EQ(AnswerTooLargeReason("a.example", 1000), "the answer from a.example is larger than 1000 bytes");
  EXPECT_EQ(NoAnswerReason("evil\x1b[2J.example", seconds(2)), "no answer from evil\\x1b[2J.example for 2 seconds");
}

TEST(TimeLimits, AServerThatTakesTheRequestAndNeverAnswersIsGivenUpOn) {
  Unanswering server(8);
  auto response = TransportWithin(seconds(1))->Send(Request{"GET", server.URL("/x"), {}, ""});
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message, "Get \"" + server.URL("/x") + "\": no answer from 127.0.0.1 for 1 second");
  EXPECT_EQ(response.error().kind, ErrorKind::LimitReached);
}

TEST(TimeLimits, AConnectionNeverMadeIsGivenUpOn) {
  Unanswering server(0);
  server.Fill();
  auto response = TransportWithin(seconds(1))->Send(Request{"POST", server.URL("/x"), {}, "body"});
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message, "Post \"" + server.URL("/x") + "\": no connection to 127.0.0.1 within 1 second");
  EXPECT_EQ(response.error().kind, ErrorKind::LimitReached);
}

// Serves /headers-only: the status and headers, then a body that never comes;
// /flow: 40 pieces of 64 bytes, one every 50 ms (about 1,280 bytes a second);
// /trickle: a byte every 100 ms until the test ends (10 bytes a second).
class StallingServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server->Get("/headers-only", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink&) {
        testOver.AwaitArrival();
        return false;
      });
    });
    // The server's pace is what is under test: it sends, then pauses.
    server->Get("/flow", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        if (offset == 40 * 64) {
          sink.done();
          return true;
        }
        if (offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return sink.write(std::string(64, 't').data(), 64);
      });
    });
    server->Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        if (testOver.AwaitArrival(std::chrono::milliseconds(100))) return false;
        return sink.write("t", 1);
      });
    });
    server.Start();
  }
  // Handlers still waiting must end before the server can stop.
  void TearDown() override { testOver.Arrive(); }

  Meeting testOver;
  TestServer server;
};

TEST_F(StallingServerTest, ABodyThatStopsComingIsGivenUpOnToASinkToo) {
  auto transport = TransportWithin(seconds(1));
  const Request request{"GET", server.URL() + "/headers-only", {}, ""};
  auto gathered = transport->Send(request);
  ASSERT_FALSE(gathered);
  EXPECT_EQ(gathered.error().message, "Get \"" + request.url + "\": no answer from 127.0.0.1 for 1 second");
  auto streamed = transport->SendToSink(request, [](const Response&, std::string_view) -> Status { return {}; });
  ASSERT_FALSE(streamed);
  EXPECT_EQ(streamed.error().kind, ErrorKind::LimitReached);
}

TEST_F(StallingServerTest, ATransferThatKeepsMovingIsNeverCut) {
  // About two seconds in all, twice the limit.
  auto response = TransportWithin(seconds(1))->Send(Request{"GET", server.URL() + "/flow", {}, ""});
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response->body, std::string(40 * 64, 't'));
}

TEST_F(StallingServerTest, ATransferThatTricklesIsGivenUpOnAsASilentOne) {
  auto response = TransportWithin(seconds(1))->Send(Request{"GET", server.URL() + "/trickle", {}, ""});
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message, "Get \"" + server.URL() + "/trickle\": no answer from 127.0.0.1 for 1 second");
  EXPECT_EQ(response.error().kind, ErrorKind::LimitReached);
}

TEST_F(StallingServerTest, ATransportWithoutLimitsOfItsOwnKeepsTheRunsLimits) {
  SetRunTimeLimits(TimeLimits{seconds(1), seconds(1)});
  auto response = NewCurlTransport()->Send(Request{"GET", server.URL() + "/headers-only", {}, ""});
  SetRunTimeLimits(TimeLimits{});
  ASSERT_FALSE(response);
  EXPECT_NE(response.error().message.find("no answer from 127.0.0.1 for 1 second"), std::string::npos)
      << response.error().message;
}

// Serves /bytes/N: a body of N bytes, made as it is sent.
class HeldBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server->Get("/bytes/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      const std::size_t size = std::stoull(req.matches[1]);
      res.set_content_provider(size, "application/octet-stream",
                               [](size_t, size_t length, httplib::DataSink& sink) {
                                 static const std::string block(std::size_t{1} << 20, 'b');
                                 return sink.write(block.data(), std::min(length, block.size()));
                               });
    });
    server.Start();
  }

  Result<Response> Get(Transport& transport, std::size_t size) {
    return transport.Send(Request{"GET", server.URL() + "/bytes/" + std::to_string(size), {}, ""});
  }

  TestServer server;
};

// The bound itself; ABodyHandedToASinkIsNotBounded tries both sides of a smaller one.
TEST_F(HeldBodyTest, AGatheredBodyPastTheBoundIsRefusedNamingTheHost) {
  auto transport = NewCurlTransport();
  auto over = Get(*transport, kMaxHeldBodyBytes + 1);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "Get \"" + server.URL() + "/bytes/" + std::to_string(kMaxHeldBodyBytes + 1) +
                                      "\": the answer from 127.0.0.1 is larger than 64 MiB");
  EXPECT_EQ(over.error().kind, ErrorKind::LimitReached);
}

TEST_F(HeldBodyTest, ABodyHandedToASinkIsNotBounded) {
  TransportOptions options;
  options.maxHeldBodyBytes = 1000;
  auto transport = NewCurlTransport(options);
  EXPECT_TRUE(Get(*transport, 1000));
  EXPECT_FALSE(Get(*transport, 1001));
  std::size_t streamed = 0;
  auto response = transport->SendToSink(Request{"GET", server.URL() + "/bytes/300000", {}, ""},
                                        [&](const Response&, std::string_view piece) -> Status {
                                          streamed += piece.size();
                                          return {};
                                        });
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(streamed, 300000u);
}

// What a sink throws stops the transfer and comes out of SendToSink on the
// sending thread, not through libcurl or the transport's own thread.
TEST_F(HeldBodyTest, WhatASinkThrowsReachesTheSender) {
  struct SinkBroke {};
  auto transport = NewCurlTransport();
  const Request request{"GET", server.URL() + "/bytes/300000", {}, ""};
  EXPECT_THROW(transport->SendToSink(request, [](const Response&, std::string_view) -> Status { throw SinkBroke{}; }),
               SinkBroke);
  // The transport goes on serving.
  auto next = Get(*transport, 10);
  ASSERT_TRUE(next) << next.error().message;
  EXPECT_EQ(next->body, std::string(10, 'b'));
}

}  // namespace
}  // namespace vantle::http
