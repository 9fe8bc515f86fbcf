/*
 * Tests TimerList, a set of repeating timers driven by a clock: Start returns an id and takes an
 * interval, and RunDue runs the callbacks that have fallen due, in order of due time. The fixture
 * gives its FakeClock to the list, so each test moves the clock forward by hand and then calls
 * RunDue, and fired_ records what ran. The cases cover ordering, missed ticks, Stop and Start from
 * inside callbacks, nested RunDue calls and ids.
 */
#include "ui/timers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/fake_clock.h"

namespace ui {
namespace {

class TimerListTest : public ::testing::Test {
 protected:
  // clock_ must be declared before timers_, because members are built in declaration order and the
  // list is constructed from the clock.
  platform::FakeClock clock_{platform::DayNumber(2026, 12, 11), platform::TimeValue(10, 0, 0)};
  TimerList timers_{clock_};
  std::vector<std::string> fired_;
};

TEST_F(TimerListTest, FiresWhenDueInOrderOfDueTime) {
  timers_.Start(300, [&] { fired_.push_back("300"); });
  timers_.Start(100, [&] { fired_.push_back("100"); });
  timers_.RunDue();
  EXPECT_TRUE(fired_.empty());

  clock_.Advance(99);
  timers_.RunDue();
  EXPECT_TRUE(fired_.empty());

  clock_.Advance(1);
  timers_.RunDue();
  EXPECT_EQ(fired_, (std::vector<std::string>{"100"}));

  clock_.Advance(200);  // t=300: both due, the 100 ms one fell due first (t=200)
  timers_.RunDue();
  // The 100 ms timer, due again at 200, runs before the 300 ms one even though it was started
  // second.
  EXPECT_EQ(fired_, (std::vector<std::string>{"100", "100", "300"}));
  EXPECT_EQ(timers_.NextDueMs(), 400);
}

TEST_F(TimerListTest, MissedTicksAreNotReplayedAndPhaseIsKept) {
  int count = 0;
  timers_.Start(100, [&] { ++count; });
  clock_.Advance(350);
  timers_.RunDue();
  // The ticks at 100, 200 and 300 have all passed, yet one RunDue calls the callback only once,
  // and the next due time stays on the 100 ms grid: 400, not 350 + 100.
  EXPECT_EQ(count, 1);
  timers_.RunDue();
  EXPECT_EQ(count, 1);
  EXPECT_EQ(timers_.NextDueMs(), 400);
}

TEST_F(TimerListTest, CallbackStopsItselfAndStartsAnother) {
  int self_id = 0;
  int self_count = 0;
  int other_count = 0;
  self_id = timers_.Start(100, [&] {
    ++self_count;
    timers_.Stop(self_id);
    timers_.Start(50, [&] { ++other_count; });
  });
  clock_.Advance(100);
  timers_.RunDue();
  EXPECT_EQ(self_count, 1);
  EXPECT_EQ(other_count, 0);  // waits for its own interval

  clock_.Advance(50);
  timers_.RunDue();
  EXPECT_EQ(self_count, 1);
  EXPECT_EQ(other_count, 1);
}

TEST_F(TimerListTest, CallbackStopsATimerDueLaterInTheSamePass) {
  int second_id = 0;
  int second_count = 0;
  timers_.Start(100, [&] { timers_.Stop(second_id); });
  second_id = timers_.Start(200, [&] { ++second_count; });
  clock_.Advance(500);
  // Both timers are due at 500, and the 100 ms one runs first and stops the other, so it does not
  // fire in the same pass.
  timers_.RunDue();
  EXPECT_EQ(second_count, 0);
}

TEST_F(TimerListTest, CallbackThatYieldsIsNotReenteredButOthersRun) {
  int depth = 0;
  int max_depth = 0;
  int outer_count = 0;
  int other_count = 0;
  timers_.Start(100, [&] {
    ++outer_count;
    ++depth;
    max_depth = std::max(max_depth, depth);
    // A wait inside the callback: time passes and the loop keeps running.
    for (int i = 0; i < 5; ++i) {
      clock_.Advance(100);
      timers_.RunDue();
    }
    --depth;
  });
  timers_.Start(100, [&] { ++other_count; });
  clock_.Advance(100);
  timers_.RunDue();
  EXPECT_EQ(outer_count, 1);
  EXPECT_EQ(max_depth, 1);
  EXPECT_EQ(other_count, 5);  // served during the nested waits, then skipped
  // After its long callback the timer's next tick is in the future.
  EXPECT_EQ(timers_.NextDueMs(), 700);
}

TEST_F(TimerListTest, StoppedIdsAreIgnoredAndNeverReused) {
  const int a = timers_.Start(10, [] {});
  timers_.Stop(a);
  timers_.Stop(a);
  timers_.Stop(12345);
  EXPECT_TRUE(timers_.empty());
  EXPECT_FALSE(timers_.NextDueMs().has_value());
  const int b = timers_.Start(10, [] {});
  EXPECT_GT(a, 0);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace ui
