// Ctrl-C (SIGINT) and SIGTERM held off while work runs that must not be cut in
// the middle, such as storing freshly refreshed tokens, or that must clean up
// first, such as a download or an unpack writing beside the user's files.
#pragma once

namespace vantle {

// What a hold says on standard error when a signal comes: `held` at the first
// (why the process waits), `quitting` at a second, which ends it at once.
struct InterruptNotice {
  const char* held;
  const char* quitting;
};

// While at least one hold is alive, SIGINT and SIGTERM are recorded instead of
// ending the process. When the last hold ends, the previous handling comes back
// and a recorded signal is raised again, so the process ends exactly as that
// signal would have ended it (the shell sees 130 or 143), only later. A second
// signal during a hold is the user insisting: it ends the process at once, as
// the signal does, so that no hold makes the program deaf. Holds may nest and
// may live on several threads at once; the notice of the newest hold that has
// one is said. A signal the process ignored before stays ignored.
class InterruptHold {
 public:
  explicit InterruptHold(const InterruptNotice* notice = nullptr);
  ~InterruptHold();
  InterruptHold(const InterruptHold&) = delete;
  InterruptHold& operator=(const InterruptHold&) = delete;

 private:
  const InterruptNotice* previousNotice_ = nullptr;
};

// The signal recorded under the holds in force, or 0. Work that can stop early
// (a transfer, an unpack) checks it and stops; work that must finish ignores it.
int PendingInterrupt();

}  // namespace vantle
