// The stand-in's sockets: answers leave at once and bursts of connections are
// queued, so that clients measured against it meet the loopback's speed.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "stand_in.hpp"
#include "test_world.hpp"

namespace corvel::devservice {
namespace {

struct BoundSocket {
  int fd = -1;
  bool listening = false;
};

// The sockets of this process whose own address has port `port`: the
// listener, and the connections it accepted (a client connects from a port of
// its own).
std::vector<BoundSocket> SocketsOnPort(int port) {
  std::vector<BoundSocket> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int listening = 0;
    socklen_t size = sizeof listening;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.ss_family != AF_INET ||
        ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0) {
      continue;
    }
    if (ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port) == port) found.push_back({fd, listening != 0});
  }
  return found;
}

TEST(StandInSockets, AcceptedConnectionsSendAtOnceAndTheListenerQueuesBursts) {
  testing::StandIn standIn(testing::kWorld);
  // A client that keeps its connection open after an answer, so the accepted
  // socket is there to look at.
  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(client, 0);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<std::uint16_t>(standIn.Port()));
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&server), sizeof server), 0);
  const std::string request = "GET /v2/info HTTP/1.1\r\nHost: cf.ng.localhost:" + std::to_string(standIn.Port()) + "\r\n\r\n";
  ASSERT_EQ(::send(client, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  char first[16];
  ASSERT_GT(::recv(client, first, sizeof first, 0), 0);  // answered, so accepted

  int accepted = 0;
  for (const BoundSocket& socket : SocketsOnPort(standIn.Port())) {
    if (socket.listening) {
      // For a listener the kernel reports its backlog in this field.
      tcp_info info{};
      socklen_t size = sizeof info;
      ASSERT_EQ(::getsockopt(socket.fd, IPPROTO_TCP, TCP_INFO, &info, &size), 0);
      // qemu-user passes TCP_INFO on as an int option: only its first 4 bytes come back.
      if (size < offsetof(tcp_info, tcpi_sacked) + sizeof info.tcpi_sacked) {
        std::cout << "[  NOTE    ] the backlog is not checked: TCP_INFO returned " << size
                  << " bytes (under qemu-user the emulator cuts it to an int)\n";
        continue;
      }
      EXPECT_GE(info.tcpi_sacked, 128u);
    } else {
      ++accepted;
      int noDelay = 0;
      socklen_t size = sizeof noDelay;
      ASSERT_EQ(::getsockopt(socket.fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
      EXPECT_NE(noDelay, 0) << "Nagle's algorithm holds a small answer back until the client acknowledges";
    }
  }
  EXPECT_GE(accepted, 1);
  ::close(client);
}

}  // namespace
}  // namespace corvel::devservice
