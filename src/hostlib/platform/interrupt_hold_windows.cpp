#include <signal.h>
#include <windows.h>

#include <atomic>
#include <mutex>

#include "hostlib/platform/interrupt_hold.hpp"

namespace vantle {
namespace {

// Written by the console's control handler, which Windows runs on a thread of
// its own: a lock-free atomic is safe there.
std::atomic<int> pendingSignal{0};

std::mutex holdsMutex;
int holdsAlive = 0;  // guarded by holdsMutex

// Ctrl-C and Ctrl-Break stand for SIGINT, closing the console or ending the
// session for SIGTERM, so callers see the numbers they see on other systems.
int SignalOf(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM; }

BOOL WINAPI RecordEvent(DWORD event) {
  int none = 0;
  pendingSignal.compare_exchange_strong(none, SignalOf(event));
  return TRUE;  // handled: the process goes on until the last hold ends
}

}  // namespace

InterruptHold::InterruptHold() {
  std::lock_guard lock(holdsMutex);
  if (holdsAlive++ == 0) SetConsoleCtrlHandler(RecordEvent, TRUE);
}

InterruptHold::~InterruptHold() {
  std::lock_guard lock(holdsMutex);
  if (--holdsAlive > 0) return;
  SetConsoleCtrlHandler(RecordEvent, FALSE);
  // The recorded Ctrl-C ends the process now, with the status Windows' own
  // handling of it gives.
  if (pendingSignal.exchange(0) != 0) ExitProcess(STATUS_CONTROL_C_EXIT);
}

int PendingInterrupt() { return pendingSignal.load(); }

}  // namespace vantle
