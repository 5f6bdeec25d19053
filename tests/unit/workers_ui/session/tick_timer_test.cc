#include "workers_ui/session/tick_timer.h"

#include <gtest/gtest.h>

namespace brv::workers_ui::session {
namespace {

using namespace std::chrono_literals;

TEST(TickTimerTest, TheFirstTickIsDueAtOnceAndLateTicksComeBackToBack) {
  platform::FakeClock clock;
  const auto start = clock.steady_now();
  TickTimer timer(start, 100ms);
  ASSERT_TRUE(timer.due(start));
  timer.take();
  EXPECT_FALSE(timer.due(start + 99ms));
  EXPECT_EQ(timer.until(start + 99ms), 1ms);

  // The loop was busy for 350 ms: three ticks are owed, then the next is on
  // the original grid.
  const auto late = start + 350ms;
  int owed = 0;
  while (timer.due(late)) {
    timer.take();
    ++owed;
  }
  EXPECT_EQ(owed, 3);
  EXPECT_EQ(timer.until(late), 50ms);
}

TEST(TickTimerTest, TheWaitIsRoundedUpSoItNeverEndsEarly) {
  platform::FakeClock clock;
  const auto start = clock.steady_now();
  TickTimer timer(start + 100ms, 100ms);
  EXPECT_EQ(timer.until(start + std::chrono::microseconds(99'001)), 1ms);
  EXPECT_EQ(timer.until(start + 100ms), 0ms);
  EXPECT_EQ(timer.until(start + 150ms), 0ms);
}

}  // namespace
}  // namespace brv::workers_ui::session
