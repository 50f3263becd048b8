#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "hostlib/platform/file_open.hpp"
#include "hostlib/platform/wide_text_windows.hpp"

namespace vantle::platform {
namespace {

// Without the owner's write bit a file is read-only, the one mode bit Windows has.
int Permission(unsigned mode) { return (mode & 0200) != 0 ? _S_IREAD | _S_IWRITE : _S_IREAD; }

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

int OpenForReading(const char* path) { return _wopen(Widen(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT); }

int OpenForReadingNoWait(const char* path) { return OpenForReading(path); }

int OpenForAppending(const char* path, unsigned mode) {
  return _wopen(Widen(path).c_str(), _O_RDWR | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT, Permission(mode));
}

int CreateExclusive(const char* path, unsigned mode) {
  return _wopen(Widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, Permission(mode));
}

long long ReadAt(int fd, char* data, std::size_t size, long long offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xffffffff);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (ReadFile(HandleOf(fd), data, wanted, &got, &at)) return got;
  if (GetLastError() == ERROR_HANDLE_EOF) return 0;
  errno = EIO;
  return -1;
}

void TakeModeOf(const char* existing, int fd) {
  const DWORD attributes = GetFileAttributesW(Widen(existing).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0) return;
  FILE_BASIC_INFO information{};
  if (!GetFileInformationByHandleEx(HandleOf(fd), FileBasicInfo, &information, sizeof information)) return;
  information.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  SetFileInformationByHandle(HandleOf(fd), FileBasicInfo, &information, sizeof information);
}

std::optional<std::string> ResolvedLink(const char* path) {
  const std::wstring wide = Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return std::nullopt;
  HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring target(MAX_PATH, L'\0');
  DWORD size = GetFinalPathNameByHandleW(handle, target.data(), static_cast<DWORD>(target.size()), VOLUME_NAME_DOS);
  if (size >= target.size()) {
    target.resize(size + 1);
    size = GetFinalPathNameByHandleW(handle, target.data(), static_cast<DWORD>(target.size()), VOLUME_NAME_DOS);
  }
  CloseHandle(handle);
  if (size == 0 || size >= target.size()) return std::nullopt;
  target.resize(size);
  if (target.starts_with(L"\\\\?\\")) target.erase(0, 4);
  return Narrow(target);
}

int ReplaceFile(const char* from, const char* to) {
  // rename cannot replace an existing file on Windows; this can, and the
  // replacement is on the disk when it returns.
  if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return -1;
}

int FlushToDisk(int fd) { return FlushFileBuffers(HandleOf(fd)) ? 0 : (errno = EIO, -1); }

}  // namespace vantle::platform
