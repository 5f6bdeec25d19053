/*
 * Tests the Clock interface two ways: through FakeClock, whose wall and steady times move only
 * when told to and which records each sleep made through it, and through the real system_clock.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace brv::platform {
namespace {

using namespace std::chrono_literals;

TEST(FakeClockTest, SleepAdvancesBothTimesAndIsRecorded) {
  FakeClock clock;
  const auto wall = clock.now();
  const auto steady = clock.steady_now();
  Clock& as_clock = clock;
  // Each sleep through the Clock base adds its duration to both times, so 2s and 500ms give 2500ms
  // on each.
  as_clock.sleep_for(2s);
  as_clock.sleep_for(500ms);
  EXPECT_EQ(clock.now() - wall, 2500ms);
  EXPECT_EQ(clock.steady_now() - steady, 2500ms);
  EXPECT_EQ(clock.sleeps(), (std::vector<Clock::Duration>{2s, 500ms}));
}

TEST(FakeClockTest, AdvanceAndSetDoNotRecordSleeps) {
  FakeClock clock(Clock::WallTime(100s));
  clock.advance(601s);
  EXPECT_EQ(clock.now(), Clock::WallTime(701s));
  clock.set_now(Clock::WallTime(5s));
  EXPECT_EQ(clock.now(), Clock::WallTime(5s));
  EXPECT_TRUE(clock.sleeps().empty());
}

TEST(SystemClockTest, SleepWaitsAtLeastTheDuration) {
  Clock& clock = system_clock();
  const auto before = clock.steady_now();
  clock.sleep_for(5ms);
  EXPECT_GE(clock.steady_now() - before, 5ms);
}

}  // namespace
}  // namespace brv::platform
