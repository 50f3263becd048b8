#include "hostlib/configuration/file_lock.hpp"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "hostlib/common/display_text.hpp"
#include "hostlib/configuration/file_system.hpp"
#include "hostlib/platform/directory_files.hpp"
#include "hostlib/platform/interrupt_hold.hpp"
#include "hostlib/platform/lock_file.hpp"
#include "hostlib/platform/unique_fd.hpp"

namespace vantle::configuration {
namespace {

using Clock = std::chrono::steady_clock;

// `holder` is whoever ran the wait out: another process holding the lock
// file, or another thread of this one holding the lock first.
Error TimedOut(const std::string& filePath, const std::string& lockPath, std::chrono::milliseconds wait,
               std::string_view holder) {
  return Error("lock " + EscapeControls(filePath) + ": " + std::string(holder) + " has held " +
               EscapeControls(lockPath) + " for more than " + std::to_string(wait.count()) + " ms");
}

Error Interrupted(const std::string& filePath, const std::string& lockPath) {
  return Error("lock " + EscapeControls(filePath) + ": interrupted while waiting for " + EscapeControls(lockPath));
}

// What stands at the lock file's name instead of a regular file, or "" when
// nothing does (or a regular file does).
std::string NotAFile(const platform::EntryStatus& info) {
  if (info.regular) return "";
  if (info.link) return "is a symbolic link, not a regular file";
  if (info.directory) return "is a directory, not a regular file";
  return "is not a regular file";
}

Error NotARegularFile(const std::string& lockPath, const std::string& what) {
  return Error("lock file " + EscapeControls(lockPath) + " " + what);
}

// Opens the lock file, creating it when missing. Only a regular file at that
// name will do: a link is refused rather than created or opened through, and a
// FIFO or a device planted there cannot hold the open (platform::OpenLockFile).
Result<UniqueFd> OpenLockFile(const std::string& filePath, const std::string& lockPath) {
  UniqueFd fd(platform::OpenLockFile(lockPath.c_str(), 0600));
  if (!fd.valid()) {
    const int failure = errno;
    platform::EntryStatus info;
    if (platform::StatNoFollow(lockPath.c_str(), info) == 0) {
      if (const std::string what = NotAFile(info); !what.empty()) return std::unexpected(NotARegularFile(lockPath, what));
      // A lock file that is there but cannot be opened (another user's, left by
      // a run under sudo) is the one at fault: name it.
      return std::unexpected(SystemError("open", lockPath, failure));
    }
    // Otherwise the folder is at fault, and a folder where the lock file cannot
    // be made would not take the new file either: report against the file.
    return std::unexpected(SystemError("open", filePath, failure));
  }
  platform::EntryStatus info;
  if (platform::StatOpen(fd.get(), info) != 0) return std::unexpected(SystemError("stat", lockPath, errno));
  if (const std::string what = NotAFile(info); !what.empty()) return std::unexpected(NotARegularFile(lockPath, what));
  return fd;
}

}  // namespace

FileLock::FileLock(std::string filePath, std::chrono::milliseconds wait)
    : filePath_(std::move(filePath)), wait_(wait) {}

FileLock::~FileLock() = default;

FileLock::Held& FileLock::Held::operator=(Held&& other) noexcept {
  if (this != &other) {
    Release();
    lock_ = std::exchange(other.lock_, nullptr);
  }
  return *this;
}

void FileLock::Held::Release() {
  if (lock_ != nullptr) lock_->Release();
  lock_ = nullptr;
}

Result<FileLock::Held> FileLock::Acquire() { return Acquire(wait_); }

Result<FileLock::Held> FileLock::Acquire(std::chrono::milliseconds wait) {
  const Clock::time_point deadline = Clock::now() + wait;
  const std::string lockPath = filePath_ + ".lock";
  if (!threads_.try_lock_until(deadline)) {
    return std::unexpected(TimedOut(filePath_, lockPath, wait, "another thread of this process"));
  }
  if (depth_ > 0) {
    ++depth_;
    return Held(this);
  }

  // Beside the file's own name, not beside the file a link leads to: the lock
  // file is created in the host's folder and nowhere else.
  auto opened = OpenLockFile(filePath_, lockPath);
  if (!opened) {
    threads_.unlock();
    return std::unexpected(opened.error());
  }
  UniqueFd fd = std::move(*opened);
  // flock cannot wait with a time limit: try, and back off between tries so a
  // waiter costs next to nothing while the holder finishes.
  std::chrono::milliseconds pause{1};
  for (;;) {
    if (platform::TryLockExclusive(fd.get()) == 0) break;
    const int failure = errno;
    std::optional<Error> refused;
    if (failure != EWOULDBLOCK && failure != EINTR) refused = SystemError("lock", lockPath, failure);
    const Clock::time_point now = Clock::now();
    if (!refused && now >= deadline) refused = TimedOut(filePath_, lockPath, wait, "another process");
    // A Ctrl-C held while a refresh is prepared ends the wait, not the run's last chance to store.
    if (!refused && PendingInterrupt() != 0) refused = Interrupted(filePath_, lockPath);
    if (refused) {
      threads_.unlock();
      return std::unexpected(std::move(*refused));
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds{50});
  }
  fd_ = std::move(fd);
  depth_ = 1;
  return Held(this);
}

void FileLock::Release() {
  if (--depth_ == 0) {
    // Closing the descriptor drops the flock. The lock file stays: removing it
    // would let a waiter lock a file that a newcomer no longer sees.
    fd_.Reset();
  }
  threads_.unlock();
}

}  // namespace vantle::configuration
