// An exclusive lock on a configuration file that other processes share: flock
// (LockFileEx on Windows) on "<file>.lock" beside the file, in the host's
// folder. The system drops the lock of a process that ends, so a holder that
// dies never blocks the next run.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <utility>

#include "hostlib/common/error.hpp"
#include "hostlib/platform/unique_fd.hpp"

namespace vantle::configuration {

// How long a change waits for another process that holds the lock.
inline constexpr std::chrono::milliseconds kLockWait{5000};

class FileLock {
 public:
  // Locks the file at `filePath`, waiting `wait` at most for another holder.
  explicit FileLock(std::string filePath, std::chrono::milliseconds wait = kLockWait);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Holds the lock until destroyed.
  class Held {
   public:
    Held() = default;
    explicit Held(FileLock* lock) : lock_(lock) {}
    Held(Held&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
    Held& operator=(Held&& other) noexcept;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { Release(); }

   private:
    void Release();
    FileLock* lock_ = nullptr;
  };

  // Takes the lock, waiting a bounded time for another holder. Re-entrant: a
  // thread that holds it may take it again (a token refresh holds the lock
  // while it saves the new tokens). Other threads of this process wait as other
  // processes do. The lock file is opened without following a symbolic link and
  // created only where the file's name is: a link, a folder or anything else
  // that is not a regular file at "<file>.lock" is an error naming it, so nothing
  // is ever created or opened elsewhere through that name. A wait stops early
  // when an interrupt is pending (hostlib/platform/interrupt_hold.hpp).
  Result<Held> Acquire();
  // The same, waiting `wait` at most instead of the lock's own figure.
  Result<Held> Acquire(std::chrono::milliseconds wait);

 private:
  void Release();

  std::string filePath_;
  std::chrono::milliseconds wait_;
  std::recursive_timed_mutex threads_;
  int depth_ = 0;  // how often the holding thread took the lock
  UniqueFd fd_;    // the open lock file while held
};

}  // namespace vantle::configuration
