/*
 * Turns millisecond durations and epoch timestamps into short texts. whole() clamps a double to an
 * unsigned count and now_millis() reads the clock; the formatters use both. Each formatter picks a
 * unit band by comparing against fixed thresholds, then splits the value into a larger unit and
 * its remainder.
 */
#include "output/relative_time.h"

#include <chrono>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace brv::output {

std::uint64_t whole(double value) {
  // NaN fails every comparison, so it is tested on its own; zero and negatives give 0, and the
  // cast below only sees positive values.
  if (std::isnan(value) || value <= 0) return 0;
  // 2^64 as a double: every double below it fits.
  constexpr double kLimit = 18446744073709551616.0;
  // A cast at or above 2^64 would be undefined, so the maximum is returned instead.
  if (value >= kLimit) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

std::uint64_t now_millis(const platform::Clock& clock) {
  const auto since_epoch = clock.now().time_since_epoch();
  // A clock before the epoch reads as 0.
  if (since_epoch.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

std::string format_duration_ms(double d) {
  if (d < 1000) return fmt::format("{:.0f}ms", d);
  if (d < 60'000) return fmt::format("{:.1f}s", d / 1000);
  // 61'500 gives m = whole(1.025) = 1 and s = whole(1.5) = 1, so "1m 1s"; 60'000 gives s = 0, so
  // "1m".
  if (d < 3'600'000) {
    const std::uint64_t m = whole(d / 60'000);
    const std::uint64_t s = whole(std::fmod(d, 60'000) / 1000);
    return s == 0 ? fmt::format("{}m", m) : fmt::format("{}m {}s", m, s);
  }
  if (d < 86'400'000) {
    const std::uint64_t h = whole(d / 3'600'000);
    const std::uint64_t m = whole(std::fmod(d, 3'600'000) / 60'000);
    return m == 0 ? fmt::format("{}h", h) : fmt::format("{}h {}m", h, m);
  }
  // 90'000'000 gives days = 1 and h = whole(3'600'000 / 3'600'000) = 1, so "1d 1h".
  const std::uint64_t days = whole(d / 86'400'000);
  const std::uint64_t h = whole(std::fmod(d, 86'400'000) / 3'600'000);
  return h == 0 ? fmt::format("{}d", days) : fmt::format("{}d {}h", days, h);
}

std::string format_time_ago(double time_ms, const platform::Clock& clock) {
  const double diff = static_cast<double>(now_millis(clock)) - time_ms;
  if (diff < 0) return "just now";
  const std::uint64_t s = whole(diff / 1000);
  if (s < 60) return fmt::format("{}s ago", s);
  if (s < 3600) return fmt::format("{}m ago", s / 60);
  // 5'400 s gives h = 1 and m = 90 % 60 = 30, so "1h 30m ago".
  if (s < 86'400) {
    const std::uint64_t h = s / 3600;
    const std::uint64_t m = (s / 60) % 60;
    return m == 0 ? fmt::format("{}h ago", h) : fmt::format("{}h {}m ago", h, m);
  }
  return fmt::format("{}d ago", s / 86'400);
}

std::string format_time_until(double time_ms, const platform::Clock& clock) {
  const double diff = time_ms - static_cast<double>(now_millis(clock));
  // There is no day band: two days ahead gives "in 48h".
  if (diff <= 0) return "now";
  const std::uint64_t s = whole(diff / 1000);
  if (s < 60) return fmt::format("in {}s", s);
  if (s < 3600) return fmt::format("in {}m", s / 60);
  const std::uint64_t h = s / 3600;
  const std::uint64_t m = (s / 60) % 60;
  return m == 0 ? fmt::format("in {}h", h) : fmt::format("in {}h {}m", h, m);
}

}  // namespace brv::output
