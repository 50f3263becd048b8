/*
 * Opens the lock file with a Win32 call, then wraps it in a C descriptor, so callers use it as on
 * other systems. The lock belongs to the open handle, so closing the descriptor ends both.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "hostlib/platform/lock_file.hpp"
#include "hostlib/platform/wide_text_windows.hpp"

namespace vantle::platform {

int OpenLockFile(const char* path, unsigned) {
  // Sharing is wide open so that others can open the file while it is locked; LockFileEx alone
  // keeps them apart.
  HANDLE handle = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : (GetLastError() == ERROR_PATH_NOT_FOUND ? ENOENT : EIO);
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  // Once wrapped, the handle belongs to the descriptor; only on failure must it be closed here.
  if (fd < 0) {
    CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

int TryLockExclusive(int fd) {
  // The first byte stands for the whole file: every holder locks the same one.
  OVERLAPPED at{};
  if (LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                 1, 0, &at)) {
    return 0;
  }
  errno = GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING ? EWOULDBLOCK : EIO;
  return -1;
}

}  // namespace vantle::platform
