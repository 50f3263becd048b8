// A few threads that run queued tasks in the order they were added: the one
// place where the program does work concurrently (the checks of `sdk list`).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvel::api {

// A task that throws ends the pool's work as a failure would end a loop: the
// tasks not yet begun are dropped, and Wait throws the first exception again on
// the waiting thread, so that it never unwinds a worker thread (which would end
// the process).
class TaskPool {
 public:
  // At most `threads` tasks run at once; threads start as tasks arrive.
  explicit TaskPool(std::size_t threads);
  // Waits for every task added, or begun before one threw.
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void Add(std::function<void()> task);
  // Returns once every task added so far has run; throws what a task threw.
  void Wait();

 private:
  void Work();

  const std::size_t maxThreads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  std::size_t unfinished_ = 0;
  bool closing_ = false;
  std::exception_ptr thrown_;  // the first exception a task threw
};

}  // namespace corvel::api
