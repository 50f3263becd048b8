#include "corvel/api/refresh_flight.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace corvel::api {
namespace {

struct RefreshBroke {};

// One refresh with a second caller arriving while it runs. The refresh goes on
// only once the second caller has let go of the mutex, which it does only
// while waiting inside Join: the two overlap without any timing.
class RefreshFlightTest : public ::testing::Test {
 protected:
  // What the waiting caller got: a token, a failure's text, or "thrown".
  std::string RunWithAWaiter(const std::function<vantle::Result<std::string>()>& outcome) {
    std::string waiterGot;
    std::thread waiter;
    const auto refresh = [&]() -> vantle::Result<std::string> {
      ++refreshes;
      waiter = std::thread([&] {
        std::unique_lock lock(mutex);
        waiterIn = true;
        entered.notify_all();
        waiterGot = Describe([&] { return flight.Join(lock, nullptr, nullptr); });
      });
      std::unique_lock lock(mutex);
      entered.wait(lock, [&] { return waiterIn; });
      return outcome();
    };
    std::unique_lock lock(mutex);
    runnerGot = Describe([&] { return flight.Join(lock, refresh, [&](const std::string& t) { adopted = t; }); });
    lock.unlock();
    waiter.join();
    return waiterGot;
  }

  static std::string Describe(const std::function<vantle::Result<std::string>()>& join) {
    try {
      const auto got = join();
      return got ? *got : "failed: " + got.error().message;
    } catch (const RefreshBroke&) {
      return "thrown";
    }
  }

  std::mutex mutex;
  std::condition_variable entered;
  bool waiterIn = false;
  RefreshFlight flight;
  int refreshes = 0;
  std::string runnerGot;
  std::optional<std::string> adopted;
};

TEST_F(RefreshFlightTest, ACallerThatComesWhileARefreshRunsTakesItsToken) {
  EXPECT_EQ(RunWithAWaiter([] { return std::string("Bearer new"); }), "Bearer new");
  EXPECT_EQ(runnerGot, "Bearer new");
  EXPECT_EQ(adopted, "Bearer new");
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(flight.Ended(), 1u);
  EXPECT_FALSE(flight.LastFailed());
}

TEST_F(RefreshFlightTest, AFailureReleasesTheWaiterWithIt) {
  EXPECT_EQ(RunWithAWaiter([]() -> vantle::Result<std::string> { return vantle::Fail("refused"); }),
            "failed: refused");
  EXPECT_EQ(runnerGot, "failed: refused");
  EXPECT_FALSE(adopted);
  EXPECT_TRUE(flight.LastFailed());
  EXPECT_EQ(flight.LastOutcome().error().message, "refused");
}

TEST_F(RefreshFlightTest, WhatTheRefreshThrowsIsThrownInEveryCallerAndTheNextOneRunsAnew) {
  EXPECT_EQ(RunWithAWaiter([]() -> vantle::Result<std::string> { throw RefreshBroke{}; }), "thrown");
  EXPECT_EQ(runnerGot, "thrown");
  EXPECT_FALSE(adopted);
  EXPECT_EQ(flight.Ended(), 1u);
  EXPECT_TRUE(flight.LastFailed());
  // A caller refused with the old token that comes only now gets it too.
  EXPECT_THROW(flight.LastOutcome(), RefreshBroke);

  // Nothing is left running: a later caller refreshes again.
  std::unique_lock lock(mutex);
  const auto again = flight.Join(lock, [] { return vantle::Result<std::string>(std::string("Bearer 2")); }, nullptr);
  EXPECT_EQ(again.value_or(""), "Bearer 2");
  EXPECT_EQ(flight.Ended(), 2u);
  EXPECT_FALSE(flight.LastFailed());
}

}  // namespace
}  // namespace corvel::api
