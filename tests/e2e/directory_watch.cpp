/*
 * Finds an entry in a directory whether it came before the wait or comes during it. The
 * constructor registers with inotify; WaitFor then scans what is there and after that reads queued
 * events until a name is accepted or the deadline passes. Registration precedes the scan, so an
 * entry made between the two still waits in the queue.
 */
#include "e2e/directory_watch.hpp"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace corvel::e2e {

DirectoryWatch::DirectoryWatch(const std::filesystem::path& directory) : directory_(directory) {
  fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd_ >= 0) ::inotify_add_watch(fd_, directory.c_str(), IN_CREATE | IN_MOVED_TO);
}

DirectoryWatch::~DirectoryWatch() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> DirectoryWatch::WaitFor(const std::function<bool(const std::string&)>& wanted,
                                                   std::chrono::milliseconds limit) {
  // What is there already counts: it may have come before the wait.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
    if (wanted(entry.path().filename().string())) return entry.path().filename().string();
  }
  if (fd_ < 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Room for 16 events whose names take up to 255 bytes and a null.
  alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + 256)];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd watched{fd_, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
      // After a signal the loop recomputes `left` from the fixed deadline, so interruptions do not
      // lengthen the wait.
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && wanted(event->name)) return std::string(event->name);
      // `len` counts the name with its padding, so the next event starts right after both.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

}  // namespace corvel::e2e
