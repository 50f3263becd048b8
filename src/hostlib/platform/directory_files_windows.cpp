/*
 * Gives the directory calls their POSIX results on top of Win32. Names under a descriptor become
 * full wide paths through Beneath, and handles that stay open become C library descriptors through
 * Descriptor. Win32 errors pass through Failed, which sets errno and returns -1. An empty path
 * from Beneath means that its lookup failed, so callers test for it before using the path and take
 * the reason from GetLastError.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "hostlib/platform/directory_files.hpp"
#include "hostlib/platform/wide_text_windows.hpp"

// Windows has no openat: a directory descriptor here is a C library descriptor
// over a handle of the directory, and a name beneath it is reached through the
// path the handle has now (GetFinalPathNameByHandleW), so a directory moved
// meanwhile is followed as a descriptor would follow it. Each element is opened
// without following reparse points, and one found in the way is refused.
namespace vantle::platform {
namespace {

// Sharing everything, deletion included, lets others rename or remove an entry while a descriptor
// here is open on it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Returns -1 in each case so that a caller can fail in one statement. The error must be read
// before another Win32 call, such as CloseHandle, can replace it.
int Failed(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      errno = EACCES;
      break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_DIR_NOT_EMPTY:
      errno = ENOTEMPTY;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EBUSY;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      errno = ENAMETOOLONG;
      break;
    default:
      // Errors without a POSIX counterpart in this list all become EIO, so callers cannot tell
      // them apart.
      errno = EIO;
  }
  return -1;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The path of the directory `directory` now, and `name` in it.
std::wstring Beneath(int directory, const char* name) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetFinalPathNameByHandleW(HandleOf(directory), path.data(), static_cast<DWORD>(path.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size == 0) return {};
    // On success the size leaves out the terminating null; when the buffer is too small it is the
    // size needed, null included. For a path of 300 characters the first call, with 260, returns
    // 301; the buffer grows to 302, and the second call returns 300, to which the text is trimmed.
    if (size < path.size()) {
      path.resize(size);
      break;
    }
    path.resize(size + 1);
  }
  // A drive's root already ends in a backslash, and a second one must not be added.
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path + Widen(name);
}

// Takes over the handle: on success closing the descriptor closes it too, and on failure it is
// closed here, so callers must not close it afterwards.
int Descriptor(HANDLE handle, int flags) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd < 0) {
    CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

// The directory at `path`; reparse points are refused unless `follow`.
int OpenDirectoryPath(const std::wstring& path, bool follow) {
  if (path.empty()) return Failed(GetLastError());
  // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS. With the reparse flag the
  // handle is on the link itself, which lets the attribute check below see it.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, nullptr, OPEN_EXISTING,
                              flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failed(GetLastError());
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle, &information)) {
    // Saved first, because CloseHandle may change the last error.
    const DWORD error = GetLastError();
    CloseHandle(handle);
    return Failed(error);
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    CloseHandle(handle);
    errno = ELOOP;
    return -1;
  }
  // The open above succeeds for plain files as well, so the type has to be checked on the handle.
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(handle);
    errno = ENOTDIR;
    return -1;
  }
  return Descriptor(handle, _O_RDONLY);
}

}  // namespace

int OpenDirectory(const char* path) { return OpenDirectoryPath(Widen(path), true); }

int OpenDirectoryAt(int directory, const char* name) { return OpenDirectoryPath(Beneath(directory, name), false); }

// The mode is ignored; the new directory gets the default security, inherited from its parent.
int MakeDirectoryAt(int directory, const char* name, unsigned) {
  const std::wstring path = Beneath(directory, name);
  if (path.empty() || !CreateDirectoryW(path.c_str(), nullptr)) return Failed(GetLastError());
  return 0;
}

int CreateFileAt(int directory, const char* name, unsigned mode) {
  const std::wstring path = Beneath(directory, name);
  if (path.empty()) return Failed(GetLastError());
  // Attributes that cannot be read usually mean that the name does not exist yet, so the call goes
  // on and leaves other errors to the creation.
  if (const DWORD attributes = GetFileAttributesW(path.c_str());
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    errno = ELOOP;
    return -1;
  }
  // Without the owner's write bit the file is read-only, the one mode bit Windows has.
  const DWORD attributes = (mode & 0200) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                              attributes | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failed(GetLastError());
  // Binary mode keeps the C library from turning "\n" into "\r\n" on the way out.
  return Descriptor(handle, _O_WRONLY | _O_BINARY);
}

static int Described(DWORD attributes, EntryStatus& status) {
  status.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // A link to a directory carries both attributes. Testing the link first reports it as a link
  // alone, so a caller does not descend into it as a directory.
  status.directory = !status.link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.regular = !status.link && !status.directory && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
  status.mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  // Directories also get the search bits: 0666 becomes 0777, and a read-only 0444 becomes 0555.
  if (status.directory) status.mode |= 0111;
  return 0;
}

static int StatPath(const std::wstring& path, EntryStatus& status) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // The attributes are those of the entry itself; a link at the end of the path is not followed.
  if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    return Failed(GetLastError());
  }
  return Described(data.dwFileAttributes, status);
}


int StatAt(int directory, const char* name, EntryStatus& status) { return StatPath(Beneath(directory, name), status); }

int StatNoFollow(const char* path, EntryStatus& status) { return StatPath(Widen(path), status); }

int StatOpen(int fd, EntryStatus& status) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(HandleOf(fd), &information)) return Failed(GetLastError());
  Described(information.dwFileAttributes, status);
  // A console, a pipe or the NUL device is no file on the disk.
  if (GetFileType(HandleOf(fd)) != FILE_TYPE_DISK) status.regular = false;
  return 0;
}


bool IsRegularFile(int fd) {
  BY_HANDLE_FILE_INFORMATION information{};
  // Any query that fails makes the answer false, so an invalid descriptor is not taken for a file.
  return GetFileType(HandleOf(fd)) == FILE_TYPE_DISK && GetFileInformationByHandle(HandleOf(fd), &information) &&
         (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

int ChangeModeAt(int directory, const char* name, unsigned mode) {
  const std::wstring path = Beneath(directory, name);
  // An empty path is given the same value as a failed query, so one test below covers both.
  const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Failed(GetLastError());
  // Only the owner's write bit counts: 0644 clears the read-only attribute and 0444 sets it, while
  // the other attributes stay as they were.
  const DWORD changed = (mode & 0200) != 0 ? attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)
                                           : attributes | FILE_ATTRIBUTE_READONLY;
  if (changed != attributes && !SetFileAttributesW(path.c_str(), changed)) return Failed(GetLastError());
  return 0;
}

int RenameAt(int fromDirectory, const char* from, int toDirectory, const char* to) {
  const std::wstring source = Beneath(fromDirectory, from);
  const std::wstring target = Beneath(toDirectory, to);
  if (source.empty() || target.empty()) return Failed(GetLastError());
  // A file replaces a file, as rename does; a folder cannot replace anything.
  if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  // Kept before the query on the target below, which may replace the last error.
  const DWORD error = GetLastError();
  // Windows answers "access denied" when a folder is in the way. With a target present this
  // becomes EEXIST, so the caller can tell it from a plain lack of rights, which stays EACCES.
  if (error == ERROR_ACCESS_DENIED && GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
    errno = EEXIST;
    return -1;
  }
  return Failed(error);
}

int ExchangeAt(int, const char*, int, const char*) {
  // Tells the caller that no exchange in one step exists here, so it has to manage with other
  // calls.
  errno = ENOSYS;
  return -1;
}

int OpenFileAt(int directory, const char* name) {
  const std::wstring path = Beneath(directory, name);
  if (path.empty()) return Failed(GetLastError());
  // The link itself is opened and then examined through the handle, so a name swapped after the
  // open cannot change the verdict. Backup semantics let a directory open too, which gives EISDIR
  // below instead of a refused access.
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failed(GetLastError());
  BY_HANDLE_FILE_INFORMATION information{};
  const bool examined = GetFileInformationByHandle(handle, &information) != 0;
  if (!examined || (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    CloseHandle(handle);
    // Set after CloseHandle so that the closing cannot disturb it; EIO stands for attributes that
    // could not be read.
    errno = examined ? ELOOP : EIO;
    return -1;
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    errno = EISDIR;
    return -1;
  }
  return Descriptor(handle, _O_RDONLY | _O_BINARY);
}

// Reparse points are not read as links here: one on the way is refused.
int ReadLinkAt(int, const char*, std::string&) {
  // The answer for a name that is no link, given for every name; the target string is left
  // untouched.
  errno = EINVAL;
  return -1;
}

int OpenBeneathAtOnce(int, const char*) {
  errno = ENOSYS;
  return -1;
}

int MakeDirectory(const char* path, unsigned) {
  // As in MakeDirectoryAt the mode has no effect, and an existing name fails with EEXIST.
  if (!CreateDirectoryW(Widen(path).c_str(), nullptr)) return Failed(GetLastError());
  return 0;
}

}  // namespace vantle::platform
