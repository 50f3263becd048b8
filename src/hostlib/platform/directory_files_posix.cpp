/*
 * Maps the directory calls onto Linux system calls that take a directory descriptor and a name.
 * Results and errno come straight from the kernel, and the descriptors returned belong to the
 * caller. The three stat calls differ in how they find the entry and share Described to fill the
 * status.
 */
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "hostlib/platform/directory_files.hpp"

namespace vantle::platform {
namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

int OpenDirectory(const char* path) { return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

int OpenDirectoryAt(int directory, const char* name) { return ::openat(directory, name, kDirectoryFlags); }

int MakeDirectoryAt(int directory, const char* name, unsigned mode) {
  // The process umask still removes bits from the requested mode.
  return ::mkdirat(directory, name, static_cast<mode_t>(mode));
}

int CreateFileAt(int directory, const char* name, unsigned mode) {
  // O_NOFOLLOW: a link swapped in after any check still cannot take the write
  // elsewhere. O_NONBLOCK: a FIFO in the way must not hang the run.
  return ::openat(directory, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                  static_cast<mode_t>(mode));
}

static int Described(const struct stat& found, EntryStatus& status) {
  status.link = S_ISLNK(found.st_mode);
  status.directory = S_ISDIR(found.st_mode);
  status.regular = S_ISREG(found.st_mode);
  // Keeps the set-id and sticky bits with the permissions and drops the file type: 0100644 becomes
  // 0644.
  status.mode = found.st_mode & 07777;
  return 0;
}

int StatAt(int directory, const char* name, EntryStatus& status) {
  struct stat found {};
  if (::fstatat(directory, name, &found, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  return Described(found, status);
}

int StatNoFollow(const char* path, EntryStatus& status) {
  struct stat found {};
  if (::lstat(path, &found) != 0) return -1;
  return Described(found, status);
}

int StatOpen(int fd, EntryStatus& status) {
  struct stat found {};
  if (::fstat(fd, &found) != 0) return -1;
  return Described(found, status);
}

bool IsRegularFile(int fd) {
  struct stat status {};
  // A descriptor that cannot be examined counts as not regular.
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

int ChangeModeAt(int directory, const char* name, unsigned mode) {
  return ::fchmodat(directory, name, static_cast<mode_t>(mode), 0);
}

int RenameAt(int fromDirectory, const char* from, int toDirectory, const char* to) {
  return ::renameat(fromDirectory, from, toDirectory, to);
}

int ExchangeAt(int fromDirectory, const char* from, int toDirectory, const char* to) {
  // Both names must exist, since neither is created by an exchange.
  return ::renameat2(fromDirectory, from, toDirectory, to, RENAME_EXCHANGE);
}

int OpenFileAt(int directory, const char* name) {
  // O_NOCTTY keeps a terminal opened by this name from becoming the controlling terminal of the
  // process.
  return ::openat(directory, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
}

int ReadLinkAt(int directory, const char* name, std::string& target) {
  target.assign(256, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(directory, name, target.data(), target.size());
    if (length < 0) return -1;
    // readlinkat cuts a long text short without an error, so a full buffer may be incomplete. A
    // text of exactly 256 characters fills the first buffer and is read again with 512.
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return 0;
    }
    target.resize(target.size() * 2);
  }
}

int OpenBeneathAtOnce(int folder, const char* relative) {
  open_how how{};
  how.flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // The kernel applies these rules to every element of the path, whereas O_NOFOLLOW would guard
  // only the last one.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    const long fd = ::syscall(SYS_openat2, folder, relative, &how, sizeof how);
    // Only an interrupted call is repeated; other failures, ENOSYS among them, go back with errno
    // set.
    if (fd >= 0 || errno != EINTR) return static_cast<int>(fd);
  }
}

int MakeDirectory(const char* path, unsigned mode) { return ::mkdir(path, static_cast<mode_t>(mode)); }

}  // namespace vantle::platform
