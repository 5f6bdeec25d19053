/*
 * Tests update_check_due, which decides from a stored seconds stamp and a clock whether an update
 * check is due, and unix_seconds_text, which writes the clock as whole Unix seconds. Every case
 * uses a FakeClock fixed at kNow or advanced by hand, so no result depends on the real time.
 */
#include "commands/update/check_time.h"

#include <gtest/gtest.h>

#include <chrono>

namespace brv::commands::update {
namespace {

using std::chrono::seconds;
constexpr long long kNow = 1'700'000'000;

// Seconds are counted from 1970; a negative value gives a time before it.
platform::FakeClock clock_at(long long unix_seconds) {
  return platform::FakeClock(platform::Clock::WallTime(seconds(unix_seconds)));
}

TEST(UpdateCheckDueTest, DecidesFromTheStampAndTheClock) {
  struct Case {
    std::string checked_at;
    bool due;
  };
  // Text that is not all digits (one leading '+' allowed), or that does not fit in 64 bits, is
  // due. A parsed stamp becomes due 86'400 seconds later: kNow - 86'399 is not due, kNow - 86'400
  // is.
  const Case cases[] = {
      {"", true},
      {"abc", true},
      {"+", true},
      {"-5", true},
      {"12a", true},
      {" 5", true},
      {"18446744073709551616", true},   // one above the largest 64-bit value
      {"99999999999999999999999", true},
      {"+5", true},                     // long ago
      {std::to_string(kNow - 86'399), false},
      {std::to_string(kNow - 86'400), true},
      {"+" + std::to_string(kNow - 86'399), false},
      {std::to_string(kNow), false},
      {std::to_string(kNow + 1'000'000), false},  // in the future
      {"18446744073709551615", false},            // the largest value: far in the future
  };
  platform::FakeClock clock = clock_at(kNow);
  for (const Case& c : cases) EXPECT_EQ(update_check_due(c.checked_at, clock), c.due) << "'" << c.checked_at << "'";
}

TEST(UpdateCheckDueTest, AClockBeforeNineteenSeventyIsNeverDue) {
  // Before 1970 a stamp that parses is never due, and the clock text is empty.
  platform::FakeClock clock = clock_at(-10);
  EXPECT_FALSE(update_check_due("0", clock));
  EXPECT_TRUE(update_check_due("x", clock));  // unparsable: due without the clock
  EXPECT_EQ(unix_seconds_text(clock), "");
}

TEST(UpdateCheckDueTest, AFutureStampWaitsADayFromThatTime) {
  platform::FakeClock clock = clock_at(kNow);
  const std::string future = std::to_string(kNow + 100);
  EXPECT_FALSE(update_check_due(future, clock));
  // The stamp is kNow + 100. After 100 + 86'399 seconds it is still not due; one more second makes
  // it due, so the day is counted from the stamp.
  clock.advance(seconds(100 + 86'399));
  EXPECT_FALSE(update_check_due(future, clock));
  clock.advance(seconds(1));
  EXPECT_TRUE(update_check_due(future, clock));
}

TEST(UnixSecondsTextTest, WholeSecondsWithoutFraction) {
  // 1'700'000'000'999 ms is cut down to 1'700'000'000 seconds, with no rounding up.
  platform::FakeClock clock(platform::Clock::WallTime(std::chrono::milliseconds(1'700'000'000'999)));
  EXPECT_EQ(unix_seconds_text(clock), "1700000000");
}

}  // namespace
}  // namespace brv::commands::update
