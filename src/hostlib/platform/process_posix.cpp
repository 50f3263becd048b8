#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "hostlib/platform/process.hpp"

namespace vantle::platform {

int CurrentProcessId() { return static_cast<int>(::getpid()); }

bool ProcessIsGone(int pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);  // other C libraries have no such call
#endif
}

}  // namespace vantle::platform
