#include <windows.h>

#include "hostlib/platform/process.hpp"

namespace vantle::platform {

int CurrentProcessId() { return static_cast<int>(GetCurrentProcessId()); }

bool ProcessIsGone(int pid) {
  if (pid <= 0) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process; denied means it runs
  // A process that has ended stays openable while someone holds a handle to it.
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// Windows' heap decommits large freed blocks itself.
void ReturnFreedMemory() {}

}  // namespace vantle::platform
