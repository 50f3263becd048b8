#include "hostlib/platform/interrupt_hold.hpp"

#include <signal.h>

#include <atomic>
#include <mutex>

namespace vantle {
namespace {

constexpr int kHeldSignals[] = {SIGINT, SIGTERM};

// Written by the handler, which may run on any thread: a lock-free atomic is
// safe there, a mutex is not.
std::atomic<int> pendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

std::mutex holdsMutex;
int holdsAlive = 0;  // guarded by holdsMutex
struct sigaction previousActions[std::size(kHeldSignals)];

extern "C" void RecordSignal(int signal) {
  int none = 0;
  pendingSignal.compare_exchange_strong(none, signal);
}

void InstallRecorders() {
  for (std::size_t i = 0; i < std::size(kHeldSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = RecordSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(kHeldSignals[i], &action, &previousActions[i]);
    if (previousActions[i].sa_handler == SIG_IGN) sigaction(kHeldSignals[i], &previousActions[i], nullptr);
  }
}

void RestorePrevious() {
  for (std::size_t i = 0; i < std::size(kHeldSignals); ++i) sigaction(kHeldSignals[i], &previousActions[i], nullptr);
}

}  // namespace

InterruptHold::InterruptHold() {
  std::lock_guard lock(holdsMutex);
  if (holdsAlive++ == 0) InstallRecorders();
}

InterruptHold::~InterruptHold() {
  std::lock_guard lock(holdsMutex);
  if (--holdsAlive > 0) return;
  RestorePrevious();
  if (const int signal = pendingSignal.exchange(0); signal != 0) raise(signal);
}

int PendingInterrupt() { return pendingSignal.load(); }

}  // namespace vantle
