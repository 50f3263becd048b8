/*
 * Keeps the POSIX-shaped results on Windows, with paths widened from UTF-8. Files are opened
 * through the C library, so callers hold ordinary descriptors, and HandleOf reaches the system
 * handle beneath where a Win32 call is needed. Those calls report through GetLastError, so their
 * failures are translated into errno values here. Modes shrink to a single question, whether the
 * file is read-only.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <random>

#include "hostlib/platform/file_open.hpp"
#include "hostlib/platform/wide_text_windows.hpp"

namespace vantle::platform {
namespace {

// Without the owner's write bit a file is read-only, the one mode bit Windows has.
int Permission(unsigned mode) { return (mode & 0200) != 0 ? _S_IREAD | _S_IWRITE : _S_IREAD; }

// The descriptor still owns the handle, so it must not be closed on its own.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A read or write at `offset` without moving the file position.
OVERLAPPED AtOffset(long long offset) {
  OVERLAPPED at{};
  // The offset travels in two halves: 0x140000000 (5 GiB) gives 0x40000000 here and 1 in
  // OffsetHigh.
  at.Offset = static_cast<DWORD>(offset & 0xffffffff);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// What one call moves at most: a DWORD's count, kept well below its limit.
DWORD OneCall(std::size_t size) { return size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size); }

}  // namespace

int OpenForReading(const char* path) {
  const std::wstring wide = Widen(path);
  const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  // A folder cannot be opened as a file here; say so as POSIX does at the read.
  if (fd < 0 && errno == EACCES) {
    // A file that really is denied gives EACCES as well, so the attributes decide. When they
    // cannot be read, EACCES stands.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) errno = EISDIR;
  }
  return fd;
}

int OpenForReadingNoWait(const char* path) { return OpenForReading(path); }

int OpenForAppending(const char* path, unsigned mode) {
  return _wopen(Widen(path).c_str(), _O_RDWR | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT, Permission(mode));
}

int CreateExclusive(const char* path, unsigned mode) {
  // A mode without 0200 makes the new file read-only for later opens, while this descriptor can
  // still write to it.
  return _wopen(Widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, Permission(mode));
}

long long ReadAt(int fd, char* data, std::size_t size, long long offset) {
  OVERLAPPED at = AtOffset(offset);
  DWORD got = 0;
  // The count may be less than `size`, since OneCall caps a request at 1 GiB; a caller that wants
  // more has to ask again from the new offset.
  if (ReadFile(HandleOf(fd), data, OneCall(size), &got, &at)) return got;
  // A read at an offset past the end fails here, where pread returns 0; this gives the same
  // answer.
  if (GetLastError() == ERROR_HANDLE_EOF) return 0;
  errno = EIO;
  return -1;
}

void TakeModeOf(const char* existing, int fd) {
  const DWORD attributes = GetFileAttributesW(Widen(existing).c_str());
  // Only the read-only attribute is carried over, so a writable `existing` leaves the new file as
  // it is.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0) return;
  FILE_BASIC_INFO information{};
  // The record is read first because the set call takes the times and all attributes together;
  // only one bit of it is changed.
  if (!GetFileInformationByHandleEx(HandleOf(fd), FileBasicInfo, &information, sizeof information)) return;
  information.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  SetFileInformationByHandle(HandleOf(fd), FileBasicInfo, &information, sizeof information);
}

std::optional<std::string> ResolvedLink(const char* path) {
  const std::wstring wide = Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return std::nullopt;
  // This open follows the link, so the handle belongs to the target. FILE_FLAG_BACKUP_SEMANTICS is
  // needed for a target that is a folder, and a link that leads nowhere fails here.
  HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring target(MAX_PATH, L'\0');
  DWORD size = GetFinalPathNameByHandleW(handle, target.data(), static_cast<DWORD>(target.size()), VOLUME_NAME_DOS);
  // A result below the buffer's size is the length written; otherwise it is the size needed, and
  // the call is made again with room for it.
  if (size >= target.size()) {
    target.resize(size + 1);
    size = GetFinalPathNameByHandleW(handle, target.data(), static_cast<DWORD>(target.size()), VOLUME_NAME_DOS);
  }
  CloseHandle(handle);
  // The target can be renamed between the two calls, so the second result is tested for size as
  // well as for failure.
  if (size == 0 || size >= target.size()) return std::nullopt;
  target.resize(size);
  if (target.starts_with(L"\\\\?\\")) target.erase(0, 4);
  return Narrow(target);
}

int RenameOver(const char* from, const char* to) {
  // rename cannot replace an existing file on Windows; this can, and the
  // replacement is on the disk when it returns.
  if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return -1;
}

// The comma expression sets errno and then yields -1.
int FlushToDisk(int fd) { return FlushFileBuffers(HandleOf(fd)) ? 0 : (errno = EIO, -1); }

int CreateUnique(std::string& prefix) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Each attempt starts again from the bare prefix, so characters from a name already taken do
    // not pile up.
    std::string name = prefix;
    // The array's size counts its terminator; less one, the index runs from 0 to 61 over the 62
    // letters and digits.
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    // _O_EXCL makes the test and the creation one step, so two processes cannot both take the same
    // name.
    const int fd = _wopen(Widen(name).c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      prefix = std::move(name);
      return fd;
    }
    // Only a name already taken is worth another try. `prefix` is unchanged on failure.
    if (errno != EEXIST) return -1;
  }
  return -1;
}

int ReserveRoom(int fd, std::size_t room) {
  // The file grows to the room: NTFS gives a file that is not sparse its
  // clusters at once, so a full disk says so here. The commit cuts it back.
  return _chsize_s(fd, static_cast<long long>(room));
}

long long WriteAt(int fd, const char* data, std::size_t size, long long offset) {
  OVERLAPPED at = AtOffset(offset);
  DWORD written = 0;
  if (WriteFile(HandleOf(fd), data, OneCall(size), &written, &at)) return written;
  // Windows has two codes for a full disk; both become ENOSPC, so a caller can tell it from other
  // failures.
  errno = GetLastError() == ERROR_DISK_FULL || GetLastError() == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO;
  return -1;
}

int TruncateTo(int fd, long long size) {
  // _chsize_s returns the error number itself, so it is stored in errno and turned into 0 or -1.
  errno = _chsize_s(fd, size);
  return errno == 0 ? 0 : -1;
}

int ChangeMode(int fd, unsigned mode) {
  FILE_BASIC_INFO information{};
  if (!GetFileInformationByHandleEx(HandleOf(fd), FileBasicInfo, &information, sizeof information)) return 0;
  // Only the owner's write bit counts: 0644 gives 0 and 0444 gives the read-only attribute.
  const DWORD readOnly = (mode & 0200) != 0 ? 0 : FILE_ATTRIBUTE_READONLY;
  if ((information.FileAttributes & FILE_ATTRIBUTE_READONLY) == readOnly) return 0;
  information.FileAttributes = (information.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) | readOnly;
  // The set call takes 0 as "leave the attributes alone". Without this, a file whose only
  // attribute was read-only would stay read-only.
  if (information.FileAttributes == 0) information.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (SetFileInformationByHandle(HandleOf(fd), FileBasicInfo, &information, sizeof information)) return 0;
  errno = EACCES;
  return -1;
}

int ModeOf(const char* path, unsigned& mode) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    errno = GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
    return -1;
  }
  // Permission and ChangeMode test the 0200 bit, so passing this value back to them gives the same
  // attribute again.
  mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0400 : 0600;
  return 0;
}

int CheckWritable(const char* path) { return _waccess(Widen(path).c_str(), 2); }

int SyncFolder(const char*) { return 0; }

int RemoveFile(const char* path) { return _wunlink(Widen(path).c_str()); }

void RemoveNamed(const char* folder, const std::string& prefix, std::size_t extra) {
  const std::wstring pattern = Widen(std::string(folder) + "\\" + prefix + "*");
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = Narrow(found.cFileName);
    // The search ignores case and may also match a file's short name, so the length and the exact
    // prefix are checked again before anything is deleted.
    if (name.size() == prefix.size() + extra && name.starts_with(prefix)) {
      DeleteFileW(Widen(std::string(folder) + "\\" + name).c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Windows resolves a symbolic link itself: the text given is where it leads, in full.
int ReadLinkPath(const char* path, std::string& target) {
  std::optional<std::string> resolved = ResolvedLink(path);
  if (!resolved) {
    errno = EINVAL;
    return -1;
  }
  // `target` changes only on success.
  target = std::move(*resolved);
  return 0;
}

}  // namespace vantle::platform
