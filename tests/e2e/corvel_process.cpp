/*
 * Starts a program with a given environment and directory, and for RunProcess captures both output
 * streams through pipes until it ends. The order there matters: spawn, close the parent's write
 * ends, drain both pipes, and only then wait for the exit status. SpawnProcess can also be used
 * alone with descriptors of the caller's choice, and then waiting for the process is up to the
 * caller.
 */
#include "e2e/corvel_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "e2e/exec_arguments.hpp"

namespace corvel::e2e {
namespace {

// Closes both ends of a pipe that is still open when the runner leaves early.
struct Pipe {
  int fds[2] = {-1, -1};
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
  void CloseEnd(int which) {
    if (fds[which] >= 0) close(fds[which]);
    // Marks the end as closed, so the destructor does not close a descriptor number that may since
    // have been reused.
    fds[which] = -1;
  }
};

// Reads both pipes until the child has closed them, so that a chatty child
// never blocks on a full pipe.
void Drain(int outFd, int errFd, std::string& out, std::string& err) {
  std::array<pollfd, 2> watched = {pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
  std::array<std::string*, 2> sinks = {&out, &err};
  int open = 2;
  char buffer[8192];
  while (open > 0) {
    if (poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t i = 0; i < watched.size(); ++i) {
      // A hang-up without data also sets revents, and the read below then returns 0 for end of
      // file.
      if (watched[i].fd < 0 || watched[i].revents == 0) continue;
      const ssize_t n = read(watched[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips negative descriptors, so a finished pipe drops out while the other is still
        // read.
        watched[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

int SpawnProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& environment, const std::string& workingDirectory,
                 int outFd, int errFd, std::string& failure) {
  ExecArguments arguments(program, args, environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The copies on 1 and 2 do not inherit close-on-exec, so they survive into the program while
  // RunProcess's original pipe ends close.
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments.argv(), arguments.envp());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // posix_spawn returns the error number itself and need not set errno.
    failure = "posix_spawn " + program + ": " + std::strerror(spawned);
    return -1;
  }
  return pid;
}

ProcessOutcome RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& environment, const std::string& workingDirectory) {
  ProcessOutcome outcome;
  Pipe out;
  Pipe err;
  if (pipe2(out.fds, O_CLOEXEC) != 0 || pipe2(err.fds, O_CLOEXEC) != 0) {
    outcome.err = std::string("pipe: ") + std::strerror(errno);
    return outcome;
  }
  const pid_t pid = SpawnProcess(program, args, environment, workingDirectory, out.fds[1], err.fds[1], outcome.err);
  if (pid < 0) return outcome;
  // While the parent holds a write end, its pipe never reports end of file and Drain would not
  // return.
  out.CloseEnd(1);
  err.CloseEnd(1);
  Drain(out.fds[0], err.fds[0], outcome.out, outcome.err);

  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal keeps the default status of -1.
  if (WIFEXITED(wstatus)) outcome.status = WEXITSTATUS(wstatus);
  return outcome;
}

}  // namespace corvel::e2e
