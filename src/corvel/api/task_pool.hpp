// A few threads that run queued tasks in the order they were added: the one
// place where the program does work concurrently (the checks of `sdk list`).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvel::api {

class TaskPool {
 public:
  // At most `threads` tasks run at once; threads start as tasks arrive.
  explicit TaskPool(std::size_t threads);
  // Waits for every task added.
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void Add(std::function<void()> task);
  // Returns once every task added so far has run.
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
};

}  // namespace corvel::api
