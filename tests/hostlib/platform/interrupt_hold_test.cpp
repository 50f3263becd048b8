/*
 * Checks that InterruptHold postpones a signal until the outermost hold ends. Tests that raise
 * signals run in a child process through EXPECT_EXIT, so the signal's default action ends only
 * that child.
 */
#include "hostlib/platform/interrupt_hold.hpp"

#include <gtest/gtest.h>
#include <signal.h>

namespace vantle {
namespace {

TEST(InterruptHold, RecordsTheSignalAndRaisesItAgainWhenTheLastHoldEnds) {
  for (const int signal : {SIGINT, SIGTERM}) {
    // Exit codes 3 and 4 tell which check failed, inside or after the inner hold.
    EXPECT_EXIT(
        {
          InterruptHold outer;
          {
            InterruptHold inner;
            raise(signal);
            if (PendingInterrupt() != signal) _exit(3);
          }
          // Still held by the outer hold: the work goes on.
          if (PendingInterrupt() != signal) _exit(4);
        },
        testing::KilledBySignal(signal), "")
        << signal;
  }
}

TEST(InterruptHold, NothingPendingLeavesTheProcessAlone) {
  { InterruptHold hold; }
  EXPECT_EQ(PendingInterrupt(), 0);
}

TEST(InterruptHold, ASignalIgnoredBeforeStaysIgnored) {
  EXPECT_EXIT(
      {
        signal(SIGINT, SIG_IGN);
        { InterruptHold hold; raise(SIGINT); }
        _exit(PendingInterrupt() == 0 ? 0 : 5);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vantle
