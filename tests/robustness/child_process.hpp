// Runs a piece of a test in a forked child, for conditions that must not touch
// the test process: a file-size limit (a disk that fills up during a write) or
// an unprivileged user (permission checks that root would bypass).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace corvel::testing {

struct ChildLimits {
  // Files may not grow past this many bytes; writes beyond fail with EFBIG.
  std::optional<off_t> fileSizeLimit;
  // When the tests run as root, become the unprivileged user "nobody" first.
  bool dropPrivileges = false;
};

struct ChildOutcome {
  bool exitedNormally = false;  // false when the child crashed or was killed
  std::string output;           // what the body returned
};

// Runs `body` in a child process under `limits` and returns what it produced.
// An exception that leaves `body` is reported in `output` as "exception: <what>".
ChildOutcome RunInChild(const std::function<std::string()>& body, const ChildLimits& limits);

// The user id the child runs as when it drops privileges.
uid_t UnprivilegedUser();

// Hands `root` and everything under it to the user the child will run as, so
// that a child without privileges can still reach the test's files.
void GiveToChildUser(const std::filesystem::path& root);

// The id of a process that has ended and been reaped: no process has it, and
// scratch names that carry it belong to a run that died.
pid_t DeadProcess();

}  // namespace corvel::testing
