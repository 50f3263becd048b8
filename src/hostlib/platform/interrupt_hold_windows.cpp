#include <signal.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "hostlib/platform/interrupt_hold.hpp"

namespace vantle {
namespace {

// Written by the console's control handler, which Windows runs on a thread of
// its own: a lock-free atomic is safe there.
std::atomic<int> pendingSignal{0};

std::atomic<const InterruptNotice*> currentNotice{nullptr};

std::mutex holdsMutex;
int holdsAlive = 0;  // guarded by holdsMutex

void Say(const char* text) {
  if (text == nullptr) return;
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

// Ctrl-C and Ctrl-Break stand for SIGINT, closing the console or ending the
// session for SIGTERM, so callers see the numbers they see on other systems.
int SignalOf(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM; }

BOOL WINAPI RecordEvent(DWORD event) {
  const InterruptNotice* notice = currentNotice.load();
  int none = 0;
  if (pendingSignal.compare_exchange_strong(none, SignalOf(event))) {
    if (notice != nullptr) Say(notice->held);
    return TRUE;  // handled: the process goes on until the last hold ends
  }
  // A second one: the user insists.
  if (notice != nullptr) Say(notice->quitting);
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

InterruptHold::InterruptHold(const InterruptNotice* notice) {
  std::lock_guard lock(holdsMutex);
  previousNotice_ = currentNotice.load();
  if (notice != nullptr) currentNotice.store(notice);
  if (holdsAlive++ == 0) SetConsoleCtrlHandler(RecordEvent, TRUE);
}

InterruptHold::~InterruptHold() {
  std::lock_guard lock(holdsMutex);
  currentNotice.store(previousNotice_);
  if (--holdsAlive > 0) return;
  SetConsoleCtrlHandler(RecordEvent, FALSE);
  // The recorded Ctrl-C ends the process now, with the status Windows' own
  // handling of it gives.
  if (pendingSignal.exchange(0) != 0) ExitProcess(STATUS_CONTROL_C_EXIT);
}

int PendingInterrupt() { return pendingSignal.load(); }

}  // namespace vantle
