#include <fcntl.h>
#include <sys/file.h>

#include "hostlib/platform/lock_file.hpp"

namespace vantle::platform {

int OpenLockFile(const char* path, unsigned mode) {
  return ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, static_cast<mode_t>(mode));
}

int TryLockExclusive(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }

}  // namespace vantle::platform
