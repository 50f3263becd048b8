#include "hostlib/platform/interrupt_hold.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include <atomic>
#include <mutex>

namespace vantle {
namespace {

constexpr int kHeldSignals[] = {SIGINT, SIGTERM};

// Written by the handler, which may run on any thread: a lock-free atomic is
// safe there, a mutex is not.
std::atomic<int> pendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

std::atomic<const InterruptNotice*> currentNotice{nullptr};
static_assert(std::atomic<const InterruptNotice*>::is_always_lock_free);

std::mutex holdsMutex;
int holdsAlive = 0;  // guarded by holdsMutex
struct sigaction previousActions[std::size(kHeldSignals)];

// Only what is safe in a signal handler: write(2), no allocation, no locale.
void Say(const char* text) {
  if (text == nullptr) return;
  const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  static_cast<void>(ignored);
}

extern "C" void RecordSignal(int signal) {
  const InterruptNotice* notice = currentNotice.load();
  int none = 0;
  if (pendingSignal.compare_exchange_strong(none, signal)) {
    if (notice != nullptr) Say(notice->held);
    return;
  }
  if (notice != nullptr) Say(notice->quitting);
  // The signal's own ending, now: its default action with the hold set aside.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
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

InterruptHold::InterruptHold(const InterruptNotice* notice) {
  std::lock_guard lock(holdsMutex);
  previousNotice_ = currentNotice.load();
  if (notice != nullptr) currentNotice.store(notice);
  if (holdsAlive++ == 0) InstallRecorders();
}

InterruptHold::~InterruptHold() {
  std::lock_guard lock(holdsMutex);
  currentNotice.store(previousNotice_);
  if (--holdsAlive > 0) return;
  RestorePrevious();
  if (const int signal = pendingSignal.exchange(0); signal != 0) raise(signal);
}

int PendingInterrupt() { return pendingSignal.load(); }

}  // namespace vantle
