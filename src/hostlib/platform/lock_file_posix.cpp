#include <fcntl.h>
#include <sys/file.h>

#include "hostlib/platform/lock_file.hpp"

namespace vantle::platform {

int OpenLockFile(const char* path, unsigned mode) {
  // O_NOFOLLOW refuses a link rather than creating or opening whatever it
  // points to; O_NONBLOCK keeps a FIFO or a device planted there from holding the open.
  return ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, static_cast<mode_t>(mode));
}

int TryLockExclusive(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }

}  // namespace vantle::platform
