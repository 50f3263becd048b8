#include "e2e/background_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "e2e/exec_arguments.hpp"

namespace corvel::e2e {

BackgroundProcess::BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                                     const std::map<std::string, std::string>& environment,
                                     const std::string& workingDirectory, std::optional<off_t> fileSizeLimit) {
  // Everything the child needs is made before the fork: the test's threads
  // (the stand-in's) may hold the allocator's lock at that moment, so the
  // child makes only system calls before it runs the program.
  ExecArguments arguments(program, args, environment);
  const std::string outPath = (output_ / "out").string();
  const std::string errPath = (output_ / "err").string();
  const rlim_t limitBytes = static_cast<rlim_t>(fileSizeLimit.value_or(0));
  const rlimit limit{limitBytes, limitBytes};

  pid_ = ::fork();
  if (pid_ < 0) {
    failure_ = std::string("fork: ") + std::strerror(errno);
    return;
  }
  if (pid_ != 0) return;
  const int in = ::open("/dev/null", O_RDONLY);
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
  if (::chdir(workingDirectory.c_str()) != 0) ::_exit(126);
  if (fileSizeLimit) {
    ::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  }
  // The program starts as from an interactive shell: the test runner may
  // ignore or block signals (a background job ignores SIGINT), which it would inherit.
  for (const int caught : {SIGINT, SIGTERM}) ::signal(caught, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(program.c_str(), arguments.argv(), arguments.envp());
  ::_exit(127);
}

BackgroundProcess::~BackgroundProcess() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void BackgroundProcess::Signal(int signal) const {
  if (pid_ > 0) ::kill(pid_, signal);
}

bool BackgroundProcess::AwaitError(std::string_view text) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    if (corvel::testing::ReadFile(output_ / "err").find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

Ending BackgroundProcess::Wait() {
  Ending ending;
  if (pid_ <= 0) {
    ending.err = failure_;
    return ending;
  }
  int wstatus = 0;
  while (::waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFEXITED(wstatus)) ending.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) ending.signal = WTERMSIG(wstatus);
  ending.out = corvel::testing::ReadFile(output_ / "out");
  ending.err = corvel::testing::ReadFile(output_ / "err");
  return ending;
}

}  // namespace corvel::e2e
