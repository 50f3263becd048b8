// Requests whose connection the server closed without an answer: a GET goes out
// once more when the kept-alive connection it took had been closed, and nothing
// else is ever sent twice.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "hostlib/common/ascii_case.hpp"
#include "hostlib/http/transport.hpp"

namespace vantle::http {
namespace {

// Answers each request it reads with its method, but closes the connection
// instead when `closes(connection, request)` says so (both counted from 1 in
// the order they came): a kept-alive connection that the server closed just as
// the next request came, or a server that went down on a request it had read.
class ClosingServer {
 public:
  using Closes = std::function<bool(int connection, int request)>;

  explicit ClosingServer(Closes closes) : closes_(std::move(closes)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("closing server: cannot listen");
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~ClosingServer() {
    stop_ = true;
    acceptor_.join();
    {
      std::lock_guard lock(mutex_);
      for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);  // ends the reads still waiting
    }
    for (std::thread& serving : serving_) serving.join();
    for (int fd : connections_) ::close(fd);
    ::close(listener_);
  }
  ClosingServer(const ClosingServer&) = delete;
  ClosingServer& operator=(const ClosingServer&) = delete;

  std::string URL() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // "<connection> <method> <path>" for each request read, in the order read.
  std::vector<std::string> Seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  void Accept() {
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 20) <= 0) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(mutex_);
      connections_.push_back(fd);
      serving_.emplace_back([this, fd, connection = static_cast<int>(connections_.size())] { Serve(fd, connection); });
    }
  }

  // Reads requests (a head, then a body of Content-Length bytes) until the
  // client goes or the script closes the connection.
  void Serve(int fd, int connection) {
    std::string buffer;
    auto readMore = [&] {
      char chunk[4096];
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n > 0) buffer.append(chunk, static_cast<std::size_t>(n));
      return n > 0;
    };
    for (int request = 1;; ++request) {
      std::size_t headEnd;
      while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!readMore()) return;
      }
      const std::string head = ToLowerASCII(buffer.substr(0, headEnd));
      std::size_t bodyLength = 0;
      if (const std::size_t field = head.find("\r\ncontent-length:"); field != std::string::npos) {
        bodyLength = std::stoul(head.substr(field + 17));
      }
      while (buffer.size() < headEnd + 4 + bodyLength) {
        if (!readMore()) return;
      }
      const std::string requestLine = buffer.substr(0, buffer.find("\r\n"));
      const std::string method = requestLine.substr(0, requestLine.find(' '));
      buffer.erase(0, headEnd + 4 + bodyLength);
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(std::to_string(connection) + " " + requestLine.substr(0, requestLine.rfind(' ')));
      }
      if (closes_(connection, request)) {
        ::shutdown(fd, SHUT_RDWR);
        return;
      }
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(method.size()) + "\r\n\r\n" + method;
      if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(answer.size())) return;
    }
  }

  Closes closes_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<int> connections_;
  std::vector<std::thread> serving_;
  std::vector<std::string> seen_;
};

// Closes a connection when the second request comes on it.
bool SecondRequestOfAConnection(int, int request) { return request == 2; }

TEST(Resend, AGetGoesOutAgainWhenItsKeptAliveConnectionWasClosed) {
  ClosingServer server(SecondRequestOfAConnection);
  auto transport = NewCurlTransport();
  ASSERT_TRUE(transport->Send(Request{"GET", server.URL() + "/first", {}, ""}));
  auto second = transport->Send(Request{"GET", server.URL() + "/second", {}, ""});
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(second->body, "GET");
  EXPECT_EQ(server.Seen(), (std::vector<std::string>{"1 GET /first", "1 GET /second", "2 GET /second"}));
}

TEST(Resend, OtherRequestsTakeAConnectionOfTheirOwnAndGoOutOnce) {
  for (const std::string method : {"POST", "PUT", "PATCH", "DELETE"}) {
    ClosingServer server(SecondRequestOfAConnection);
    auto transport = NewCurlTransport();
    ASSERT_TRUE(transport->Send(Request{"GET", server.URL() + "/first", {}, ""}));
    auto sent = transport->Send(Request{method, server.URL() + "/once", {}, "body"});
    ASSERT_TRUE(sent) << method << ": " << sent.error().message;
    EXPECT_EQ(sent->body, method);
    EXPECT_EQ(server.Seen(), (std::vector<std::string>{"1 GET /first", "2 " + method + " /once"}));
  }
}

// The server may have acted on a request it read before it closed the
// connection: whatever the method, it is not sent again.
TEST(Resend, ARequestReadBeforeItsNewConnectionClosedIsNotSentAgain) {
  for (const std::string method : {"GET", "POST"}) {
    ClosingServer server([](int, int) { return true; });
    const std::string url = server.URL() + "/x";
    auto sent = NewCurlTransport()->Send(Request{method, url, {}, method == "POST" ? "body" : ""});
    ASSERT_FALSE(sent) << method;
    EXPECT_EQ(sent.error().kind, ErrorKind::Transport);
    EXPECT_EQ(sent.error().message, (method == "GET" ? "Get \"" : "Post \"") + url + "\": Empty reply from server");
    EXPECT_EQ(server.Seen(), (std::vector<std::string>{"1 " + method + " /x"}));
  }
}

}  // namespace
}  // namespace vantle::http
