// An exclusive lock on a configuration file that other processes share: flock
// (LockFileEx on Windows) on "<file>.lock" beside the file. The system drops the
// lock of a process that ends, so a holder that dies never blocks the next run.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <utility>

#include "hostlib/common/error.hpp"

namespace vantle::configuration {

// How long a change waits for another process that holds the lock.
inline constexpr std::chrono::milliseconds kLockWait{5000};

class FileLock {
 public:
  // Locks the file at `filePath` (through any symbolic link) for `wait` at most.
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
  // processes do.
  Result<Held> Acquire();

 private:
  void Release();

  std::string filePath_;
  std::chrono::milliseconds wait_;
  std::recursive_timed_mutex threads_;
  int depth_ = 0;  // how often the holding thread took the lock
  int fd_ = -1;    // the open lock file while held
};

}  // namespace vantle::configuration
