/*
 * Runs a function in a forked child, under chosen limits, and brings its text back through a pipe.
 * The child prepares itself, calls the function, writes the result and exits; the parent reads to
 * the end and then collects the exit status. The ownership helpers use the same user that a child
 * started by root changes to, so files handed over beforehand are within its reach.
 */
#include "robustness/child_process.hpp"

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <stdexcept>

namespace corvel::testing {
namespace {

// Serves as both the user and the group id.
constexpr uid_t kNobody = 65534;

bool IsRoot() { return ::geteuid() == 0; }

// A single write may take only part of the text, so it goes on from where the last one stopped. An
// interrupted call is repeated; another error ends the writing, and the reader gets a shorter
// text.
void WriteAllTo(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

// Returns once no process holds the write end open any more. On a read error it returns what has
// arrived so far.
std::string ReadAllFrom(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Sets the child up; a failure here is reported instead of running the body.
std::string Prepare(const ChildLimits& limits) {
  if (limits.dropPrivileges && IsRoot()) {
    // The order matters: after setuid the process no longer has the right to change its groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      return "setup: cannot drop privileges";
    }
  }
  if (limits.fileSizeLimit) {
    // The write must fail with EFBIG rather than the process being killed.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(*limits.fileSizeLimit), static_cast<rlim_t>(*limits.fileSizeLimit)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "setup: cannot limit the file size";
  }
  return {};
}

}  // namespace

uid_t UnprivilegedUser() { return IsRoot() ? kNobody : ::geteuid(); }

void GiveToChildUser(const std::filesystem::path& root) {
  if (!IsRoot()) return;
  auto give = [](const std::filesystem::path& p) {
    // lchown changes a symbolic link itself, not the file it points to, which may lie outside the
    // tree.
    if (::lchown(p.c_str(), kNobody, kNobody) != 0) throw std::runtime_error("chown failed: " + p.string());
  };
  give(root);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) give(entry.path());
}

ChildOutcome RunInChild(const std::function<std::string()>& body, const ChildLimits& limits) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(fds[0]);
    // A text from Prepare takes the place of the result, and the body is then not run.
    std::string output = Prepare(limits);
    if (output.empty()) {
      // An exception must not leave this branch, or the child would carry on as a second copy of
      // the test program.
      try {
        output = body();
      } catch (const std::exception& e) {
        output = std::string("exception: ") + e.what();
      } catch (...) {
        output = "exception: unknown";
      }
    }
    WriteAllTo(fds[1], output);
    ::close(fds[1]);
    // No exit handlers: the child must not run the parent's test teardown.
    ::_exit(0);
  }
  ::close(fds[1]);
  ChildOutcome outcome;
  // The parent has closed its own write end, without which this read would never end. It reads
  // before waiting because a child with more text than the pipe holds would block, and both would
  // wait forever.
  outcome.output = ReadAllFrom(fds[0]);
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // False when a signal killed the child. A body that threw still counts as a normal exit, and
  // only the output tells of the exception.
  outcome.exitedNormally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}

pid_t DeadProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  // Waiting removes the ended child from the process table, so its id no longer names a process,
  // not even a zombie.
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return child;
}

}  // namespace corvel::testing
