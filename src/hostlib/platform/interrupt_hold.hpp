// Ctrl-C (SIGINT) and SIGTERM held off while work runs that must not be cut in
// the middle, such as storing freshly refreshed tokens, or that must clean up
// first, such as a download or an unpack writing beside the user's files.
#pragma once

namespace vantle {

// While at least one hold is alive, SIGINT and SIGTERM are recorded instead of
// ending the process. When the last hold ends, the previous handling comes back
// and a recorded signal is raised again, so the process ends exactly as that
// signal would have ended it (the shell sees 130 or 143), only later. Holds may
// nest and may live on several threads at once. A signal the process ignored
// before stays ignored.
class InterruptHold {
 public:
  InterruptHold();
  ~InterruptHold();
  InterruptHold(const InterruptHold&) = delete;
  InterruptHold& operator=(const InterruptHold&) = delete;
};

// The signal recorded under the holds in force, or 0. Work that can stop early
// (a transfer, an unpack) checks it and stops; work that must finish ignores it.
int PendingInterrupt();

}  // namespace vantle
