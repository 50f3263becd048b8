// The corvel-devservice program: the port line, a request, and a clean stop on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>
#include "support/test_paths.hpp"

namespace {

// Runs the real program as a child process, reads the port from the first line it prints, sends it
// a request and checks how it exits. Spawn returns the process id and a stream on the child's
// output. The test then has to collect the process with ExitStatus and close the stream itself.
struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;
};

Child Spawn(std::vector<std::string> arguments) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // _exit skips the exit handlers and buffered output that the fork copied from the test
    // program.
    _exit(127);
  }
  // While the parent held this end open, reading would not reach end of file after the child is
  // gone.
  close(pipeFds[1]);
  return {pid, fdopen(pipeFds[0], "r")};
}

// Blocks until the child ends. Death by a signal gives -1, so a 0 after SIGTERM means the program
// caught it.
int ExitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Executable, PrintsItsPortServesAndStopsOnSigterm) {
  const std::string fixture = corvel::testing::SourcePath("examples/fixture.json").string();
  Child child = Spawn({corvel::testing::PathFromEnvironment("CORVEL_DEVSERVICE_BINARY").string(), "--fixture", fixture, "--port", "0"});
  ASSERT_GT(child.pid, 0);
  ASSERT_NE(child.out, nullptr);
  char line[32] = {};
  ASSERT_NE(std::fgets(line, sizeof line, child.out), nullptr);
  const int port = std::stoi(line);
  ASSERT_GT(port, 0);
  {
    httplib::Client client("127.0.0.1", port);
    const auto answer = client.Get("/v2/spaces/x/apps", {{"Host", "cf.ng.localhost:" + std::to_string(port)}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 401);
  }
  kill(child.pid, SIGTERM);
  EXPECT_EQ(ExitStatus(child.pid), 0);
  std::fclose(child.out);
}

TEST(Executable, RefusesAFixtureItCannotRead) {
  Child child = Spawn({corvel::testing::PathFromEnvironment("CORVEL_DEVSERVICE_BINARY").string(), "--fixture", "/nonexistent/world.json", "--port", "0"});
  ASSERT_GT(child.pid, 0);
  EXPECT_EQ(ExitStatus(child.pid), 1);
  std::fclose(child.out);
}

}  // namespace
