#include "e2e/started_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "e2e/exec_arguments.hpp"

namespace corvel::e2e {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

StartedProcess::StartedProcess(const std::string& program, const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& environment,
                               const std::string& workingDirectory, const std::filesystem::path& outputFolder,
                               std::optional<off_t> fileSizeLimit)
    : outFile_(outputFolder / "stdout"), errFile_(outputFolder / "stderr") {
  // Everything the child needs is made before the fork: the test's threads
  // (the stand-in's) may hold the allocator's lock at that moment, so the
  // child makes only system calls before it runs the program.
  ExecArguments arguments(program, args, environment);
  const std::string outPath = outFile_.string();
  const std::string errPath = errFile_.string();
  const rlimit limit{static_cast<rlim_t>(fileSizeLimit.value_or(0)), static_cast<rlim_t>(fileSizeLimit.value_or(0))};

  pid_ = ::fork();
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

StartedProcess::~StartedProcess() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  Wait();
}

bool StartedProcess::Signal(int signal) const { return pid_ > 0 && ::kill(pid_, signal) == 0; }

ProcessEnding StartedProcess::Wait() {
  ProcessEnding ending;
  if (pid_ <= 0) return ending;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFEXITED(status)) ending.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  ending.out = ReadAll(outFile_);
  ending.err = ReadAll(errFile_);
  return ending;
}

}  // namespace corvel::e2e
