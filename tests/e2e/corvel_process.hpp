// Runs the built corvel-local as a child process, the way the host CLI starts a
// plugin, and collects what it wrote to standard output and its exit status.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace corvel::e2e {

struct ProcessOutcome {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
};

// Starts `program` with `args` (argv[0] excluded) in `workingDirectory`, with
// exactly the variables of `environment`, standard input from /dev/null and
// standard output and error on `outFd` and `errFd`. The process id, or -1 with
// the reason in `failure`.
int SpawnProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& environment, const std::string& workingDirectory,
                 int outFd, int errFd, std::string& failure);

// Runs `program` with `args` (argv[0] excluded) in `workingDirectory`, with
// exactly the variables of `environment`.
ProcessOutcome RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& environment, const std::string& workingDirectory);

}  // namespace corvel::e2e
