#pragma once

// Texts of durations and relative times, shared by the sync commands, the
// terminal UI and the as-code state display.
//
//   format_duration_ms(1500)                 -> "1.5s"
//   format_time_ago(t, ctx.clock())          -> "1h 30m ago"
//   format_time_until(t, ctx.clock())        -> "in 30s"
//
// Times are milliseconds since the Unix epoch and durations milliseconds,
// both as doubles.

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace brv::output {

// A double as a whole number: truncated toward zero, 0 for negative values
// and NaN, the largest unsigned 64-bit value for anything above it.
std::uint64_t whole(double value);

// The clock's wall time in whole milliseconds since the epoch (0 before it).
std::uint64_t now_millis(const platform::Clock& clock);

// "250ms", "12.5s", "1m", "1m 1s", "1h 30m", "1d 1h".
std::string format_duration_ms(double duration_ms);

// "<n>s ago", "<n>m ago", "<h>h[ <m>m] ago", "<n>d ago"; "just now" for a
// time in the future.
std::string format_time_ago(double time_ms, const platform::Clock& clock);

// "in <n>s", "in <n>m", "in <h>h[ <m>m]" (no day unit); "now" for a time
// that has come.
std::string format_time_until(double time_ms, const platform::Clock& clock);

}  // namespace brv::output
