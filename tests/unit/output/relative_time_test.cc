/*
 * Tests the duration and relative-time formatters against a FakeClock fixed at kNow, and whole,
 * which turns a double into an unsigned whole count.
 */
#include "output/relative_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "platform/clock.h"

namespace brv::output {
namespace {

using std::chrono::milliseconds;
// A fixed wall-clock instant in milliseconds since the epoch. The cases add offsets to it or
// subtract them from it.
constexpr double kNow = 1'700'000'000'000.0;

platform::FakeClock clock_at_now() {
  return platform::FakeClock(platform::Clock::WallTime(milliseconds(static_cast<long long>(kNow))));
}

TEST(RelativeTimeTest, WholeTruncatesAndSaturates) {
  // whole truncates toward zero and clamps negatives and NaN to 0. Values above the uint64 range,
  // including infinity, become its maximum.
  EXPECT_EQ(whole(1.9), 1u);
  EXPECT_EQ(whole(-3.5), 0u);
  EXPECT_EQ(whole(std::nan("")), 0u);
  EXPECT_EQ(whole(1e30), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(whole(std::numeric_limits<double>::infinity()), std::numeric_limits<std::uint64_t>::max());
}

TEST(RelativeTimeTest, DurationTable) {
  struct Case {
    double ms;
    const char* text;
  };
  const Case cases[] = {
      {0, "0ms"},         {250, "250ms"},        {999, "999ms"},          {999.4, "999ms"},
      {1500, "1.5s"},     {12'500, "12.5s"},     {59'999, "60.0s"},       {60'000, "1m"},
      {61'000, "1m 1s"},  {3'599'999, "59m 59s"}, {3'600'000, "1h"},       {5'400'000, "1h 30m"},
      {86'400'000, "1d"}, {90'000'000, "1d 1h"}, {-5, "-5ms"},
  };
  // Under a second the result is whole milliseconds, so 999.4 gives 999ms. Under a minute it is
  // seconds with one decimal, so 59,999 gives 60.0s rather than 1m. Beyond that at most two units
  // print and a zero second unit is dropped, as in 1h and 1d. Negative input keeps its sign in ms,
  // and NaN gives 0d.
  for (const Case& c : cases) EXPECT_EQ(format_duration_ms(c.ms), c.text) << c.ms;
  EXPECT_EQ(format_duration_ms(std::nan("")), "0d");
}

TEST(RelativeTimeTest, TimeAgoTable) {
  platform::FakeClock clock = clock_at_now();
  struct Case {
    double ago_ms;
    const char* text;
  };
  const Case cases[] = {
      {0, "0s ago"},           {999, "0s ago"},       {59'000, "59s ago"},      {60'000, "1m ago"},
      {3'599'000, "59m ago"},  {3'600'000, "1h ago"}, {5'400'000, "1h 30m ago"}, {86'400'000, "1d ago"},
      {-1, "just now"},        {-60'000, "just now"},
  };
  // Seconds truncate, so 999 ms ago reads 0s ago, and 59m 59s reads 59m ago. Any time after now
  // reads just now.
  for (const Case& c : cases) EXPECT_EQ(format_time_ago(kNow - c.ago_ms, clock), c.text) << c.ago_ms;
}

TEST(RelativeTimeTest, TimeUntilTable) {
  platform::FakeClock clock = clock_at_now();
  struct Case {
    double ahead_ms;
    const char* text;
  };
  const Case cases[] = {
      {30'000, "in 30s"}, {90'000, "in 1m"},          {3'600'000, "in 1h"}, {5'400'000, "in 1h 30m"},
      {48 * 3'600'000.0, "in 48h"}, {0, "now"}, {-10'000, "now"},
  };
  // The future form stays in hours past a day, so two days read in 48h. A time at or before now
  // reads now.
  for (const Case& c : cases) EXPECT_EQ(format_time_until(kNow + c.ahead_ms, clock), c.text) << c.ahead_ms;
}

TEST(RelativeTimeTest, ClockBeforeTheEpochCountsAsZero) {
  platform::FakeClock clock(platform::Clock::WallTime(milliseconds(-5000)));
  // A clock before the epoch reads as 0 ms, so a time of 0 is 0s ago.
  EXPECT_EQ(now_millis(clock), 0u);
  EXPECT_EQ(format_time_ago(0, clock), "0s ago");
}

}  // namespace
}  // namespace brv::output
