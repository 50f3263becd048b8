#include "e2e/background_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "e2e/corvel_process.hpp"

namespace corvel::e2e {

BackgroundProcess::BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                                     const std::map<std::string, std::string>& environment,
                                     const std::string& workingDirectory) {
  const int out = ::open((output_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = ::open((output_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out >= 0 && err >= 0) {
    pid_ = SpawnProcess(program, args, environment, workingDirectory, out, err, failure_);
  } else {
    failure_ = "cannot create the output files";
  }
  if (out >= 0) ::close(out);
  if (err >= 0) ::close(err);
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
