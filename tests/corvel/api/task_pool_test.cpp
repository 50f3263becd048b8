#include "corvel/api/task_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace corvel::api {
namespace {

TEST(TaskPool, RunsEveryTaskAdded) {
  std::atomic<int> ran{0};
  TaskPool pool(3);
  for (int i = 0; i < 20; ++i) pool.Add([&] { ++ran; });
  pool.Wait();
  EXPECT_EQ(ran, 20);
}

// A task that throws must not end the process from its worker thread: the
// exception comes out of Wait on the waiting thread, and the tasks that had not
// begun are dropped, as the rest of a loop is when one turn throws.
TEST(TaskPool, WhatATaskThrowsComesOutOfWaitAndTheRestIsDropped) {
  std::mutex mutex;
  std::condition_variable released;
  bool go = false;
  std::atomic<int> ranAfter{0};
  TaskPool pool(1);
  pool.Add([&] {
    std::unique_lock lock(mutex);
    released.wait(lock, [&] { return go; });
    throw std::runtime_error("worker broke");
  });
  for (int i = 0; i < 5; ++i) pool.Add([&] { ++ranAfter; });
  {
    std::lock_guard lock(mutex);
    go = true;
  }
  released.notify_all();
  try {
    pool.Wait();
    ADD_FAILURE() << "Wait did not throw";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "worker broke");
  }
  EXPECT_EQ(ranAfter, 0);

  // Thrown once; the pool serves on.
  pool.Add([&] { ++ranAfter; });
  pool.Wait();
  EXPECT_EQ(ranAfter, 1);
}

}  // namespace
}  // namespace corvel::api
