// A child process that runs while the test acts on it (sends it a signal, lets
// the stand-in go on), then is waited for: how it ended, exit status or signal,
// and what it wrote.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.hpp"

namespace corvel::e2e {

struct Ending {
  int status = -1;  // the exit status; -1 when it did not exit normally
  int signal = 0;   // the signal that ended it, or 0
  std::string out;
  std::string err;
};

class BackgroundProcess {
 public:
  // Starts `program` with `args` (argv[0] excluded) in `workingDirectory`, with
  // exactly the variables of `environment`, its output going to files until
  // Wait, so a chatty program never waits for the test. With `fileSizeLimit`,
  // no file it writes may grow past that many bytes (such a write fails with
  // EFBIG; SIGXFSZ is ignored), which stands in for a full disk.
  BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& environment, const std::string& workingDirectory,
                    std::optional<off_t> fileSizeLimit = std::nullopt);
  // A process still running is killed and reaped.
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  int pid() const { return pid_; }
  // Why it did not start, or "".
  const std::string& failure() const { return failure_; }

  void Signal(int signal) const;
  // Whether what it wrote on standard error so far holds `text`, waiting for
  // it at most ten seconds (the limit only keeps a broken test from hanging).
  bool AwaitError(std::string_view text) const;
  Ending Wait();

 private:
  corvel::testing::TempDir output_;
  int pid_ = -1;
  std::string failure_;
};

}  // namespace corvel::e2e
