// Password entry on a real terminal: a child process reads from the slave side
// of a pseudo-terminal while the test types on the master side.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "hostlib/terminal/color.hpp"
#include "hostlib/terminal/ui.hpp"

namespace vantle::terminal {
namespace {

using Clock = std::chrono::steady_clock;

bool EchoOn(int fd) {
  struct termios mode {};
  return tcgetattr(fd, &mode) == 0 && (mode.c_lflag & ECHO) != 0;
}

class PasswordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    ASSERT_TRUE(EchoOn(slave_));
  }
  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(master_);
    close(slave_);
  }

  // Starts a child whose standard input and output are the terminal; it asks
  // for a password through the standard UI and reports what it got.
  void StartAsking() {
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      dup2(slave_, STDIN_FILENO);
      dup2(slave_, STDOUT_FILENO);
      close(master_);
      SetColorsForTesting(false);
      const std::string password = NewStdUI()->AskForPassword("Password");
      std::cout << "got [" << password << "] echo " << (EchoOn(STDIN_FILENO) ? "on" : "off") << std::endl;
      _exit(0);
    }
  }

  // Reads what the terminal shows until `text` appears or time runs out.
  bool ReadUntil(const std::string& text) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (screen_.find(text) == std::string::npos && Clock::now() < deadline) {
      struct pollfd p {master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      screen_.append(buffer, static_cast<std::size_t>(n));
    }
    return screen_.find(text) != std::string::npos;
  }

  // Waits until the child has switched echo off for the read.
  bool WaitForEchoOff() {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (EchoOn(slave_)) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  int WaitForExit() {
    int status = 0;
    waitpid(child_, &status, 0);
    child_ = -1;
    return status;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  std::string screen_;
};

TEST_F(PasswordTest, TypedPasswordIsNotEchoedAndEchoComesBack) {
  StartAsking();
  ASSERT_TRUE(ReadUntil("Password> "));
  ASSERT_TRUE(WaitForEchoOff());
  ASSERT_EQ(write(master_, "pa ss%word\n", 11), 11);

  ASSERT_TRUE(ReadUntil("echo "));
  ASSERT_TRUE(ReadUntil("\n"));
  const int status = WaitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Only the child's report shows the password: the typing was not echoed.
  EXPECT_EQ(screen_, "Password> \r\ngot [pa ss%word] echo on\r\n");
  EXPECT_TRUE(EchoOn(slave_));
}

TEST_F(PasswordTest, InterruptRestoresTheTerminalAndExitsWithStatusTwo) {
  for (const int signal : {SIGINT, SIGTERM}) {
    screen_.clear();
    StartAsking();
    ASSERT_TRUE(ReadUntil("Password> "));
    ASSERT_TRUE(WaitForEchoOff());
    ASSERT_EQ(kill(child_, signal), 0);
    const int status = WaitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << signal;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_TRUE(EchoOn(slave_));
  }
}

}  // namespace
}  // namespace vantle::terminal
