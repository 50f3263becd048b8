// The lock file beside a shared file: an exclusive lock that the system drops
// when its holder ends, so that a holder that dies never blocks the next one.
#pragma once

namespace vantle::platform {

// Opens (creating with `mode` when missing) the lock file at `path` for locking,
// not through a symbolic link or reparse point at its own name.
int OpenLockFile(const char* path, unsigned mode);

// Takes the exclusive lock on the open lock file without waiting: 0, or -1 with
// errno EWOULDBLOCK while another descriptor holds it. Closing the descriptor
// drops the lock.
int TryLockExclusive(int fd);

}  // namespace vantle::platform
