#include "hostlib/configuration/file_lock.hpp"

#include <unistd.h>

#include <cerrno>
#include <thread>

#include "hostlib/configuration/file_system.hpp"
#include "hostlib/configuration/safe_file_write.hpp"
#include "hostlib/platform/lock_file.hpp"

namespace vantle::configuration {
namespace {

using Clock = std::chrono::steady_clock;

Error TimedOut(const std::string& filePath, const std::string& lockPath, std::chrono::milliseconds wait) {
  return Error("lock " + filePath + ": another process has held " + lockPath + " for more than " +
               std::to_string(wait.count()) + " ms");
}

}  // namespace

FileLock::FileLock(std::string filePath, std::chrono::milliseconds wait)
    : filePath_(std::move(filePath)), wait_(wait) {}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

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

Result<FileLock::Held> FileLock::Acquire() {
  const Clock::time_point deadline = Clock::now() + wait_;
  if (!threads_.try_lock_until(deadline)) {
    return std::unexpected(TimedOut(filePath_, filePath_ + ".lock", wait_));
  }
  if (depth_ > 0) {
    ++depth_;
    return Held(this);
  }

  // Beside the file the links lead to, where every writer of that file looks.
  const auto target = ResolveSymbolicLinks(filePath_);
  if (!target) {
    threads_.unlock();
    return std::unexpected(target.error());
  }
  const std::string lockPath = *target + ".lock";
  const int fd = platform::OpenLockFile(lockPath.c_str(), 0600);
  if (fd < 0) {
    // The lock file is an implementation detail, and a directory where it cannot
    // be made would not take the new file either: report against the file.
    const int failure = errno;
    threads_.unlock();
    return std::unexpected(SystemError("open", filePath_, failure));
  }
  // flock cannot wait with a time limit: try, and back off between tries so a
  // waiter costs next to nothing while the holder finishes.
  std::chrono::milliseconds pause{1};
  for (;;) {
    if (platform::TryLockExclusive(fd) == 0) break;
    const int failure = errno;
    if (failure != EWOULDBLOCK && failure != EINTR) {
      ::close(fd);
      threads_.unlock();
      return std::unexpected(SystemError("lock", lockPath, failure));
    }
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      ::close(fd);
      threads_.unlock();
      return std::unexpected(TimedOut(filePath_, lockPath, wait_));
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds{50});
  }
  fd_ = fd;
  depth_ = 1;
  return Held(this);
}

void FileLock::Release() {
  if (--depth_ == 0) {
    // Closing the descriptor drops the flock. The lock file stays: removing it
    // would let a waiter lock a file that a newcomer no longer sees.
    ::close(fd_);
    fd_ = -1;
  }
  threads_.unlock();
}

}  // namespace vantle::configuration
