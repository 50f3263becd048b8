/*
 * Runs queued tasks on a bounded set of threads that share one mutex and one condition variable.
 * Work takes tasks from the front and runs them unlocked, while Wait blocks until unfinished_, the
 * tasks queued or running, falls to zero.
 */
#include "corvel/api/task_pool.hpp"

#include <utility>

namespace corvel::api {

TaskPool::TaskPool(std::size_t threads) : maxThreads_(threads == 0 ? 1 : threads) {}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void TaskPool::Add(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
  ++unfinished_;
  // A new thread only when the idle ones cannot take every queued task.
  if (queue_.size() > idle_ && threads_.size() < maxThreads_) threads_.emplace_back([this] { Work(); });
  changed_.notify_all();
}

void TaskPool::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return unfinished_ == 0; });
  // Taking the exception out lets the pool be used again without the next Wait repeating it.
  if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
}

void TaskPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // closing, nothing left
    auto task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    std::exception_ptr thrown;
    try {
      task();
    } catch (...) {
      thrown = std::current_exception();
    }
    lock.lock();
    if (thrown) {
      if (!thrown_) thrown_ = thrown;
      // Dropped tasks must leave the count, or Wait would never return: with one running and three
      // queued, 4 becomes 1 here and 0 below.
      unfinished_ -= queue_.size();
      queue_.clear();
    }
    if (--unfinished_ == 0) changed_.notify_all();
  }
}

}  // namespace corvel::api
