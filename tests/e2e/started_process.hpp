// A program started in the background, for a test that acts while it runs
// (sends it a signal, kills it, looks at its files) and then waits for its end.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvel::e2e {

struct ProcessEnding {
  std::optional<int> exitStatus;  // set when it exited
  std::optional<int> signal;      // set when a signal ended it
  std::string out;                // standard output, byte for byte
  std::string err;                // standard error
};

class StartedProcess {
 public:
  // Starts `program` with `args` (argv[0] excluded) in `workingDirectory`, with
  // exactly the variables of `environment`. Standard output and error go to
  // files in `outputFolder`, so a chatty program never waits for the test.
  // With `fileSizeLimit`, files it writes may not grow past that many bytes
  // (a write beyond fails with EFBIG; SIGXFSZ is ignored).
  StartedProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& environment, const std::string& workingDirectory,
                 const std::filesystem::path& outputFolder, std::optional<off_t> fileSizeLimit = std::nullopt);
  // Kills a program still running and waits for it.
  ~StartedProcess();
  StartedProcess(const StartedProcess&) = delete;
  StartedProcess& operator=(const StartedProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // Sends `signal`; false when it could not be sent.
  bool Signal(int signal) const;
  // Waits for the end; once only.
  ProcessEnding Wait();

 private:
  pid_t pid_ = -1;
  std::filesystem::path outFile_;
  std::filesystem::path errFile_;
};

}  // namespace corvel::e2e
