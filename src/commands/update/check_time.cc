/*
 * Decides whether the daily release check is due from a stored decimal timestamp and an injected
 * clock. Both public functions go through seconds_since_epoch, which yields none for clock times
 * before 1970. parse_u64 accepts an optional "+" followed only by decimal digits that fit in 64
 * bits.
 */
#include "commands/update/check_time.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace brv::commands::update {
namespace {

std::optional<std::uint64_t> seconds_since_epoch(const platform::Clock& clock) {
  const auto since = clock.now().time_since_epoch();
  if (since < std::chrono::seconds(0)) return std::nullopt;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

std::optional<std::uint64_t> parse_u64(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // This rejects a value before it wraps: with "18446744073709551616", the final digit 6 exceeds
    // the room left, so parsing fails.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

std::string unix_seconds_text(const platform::Clock& clock) {
  const auto seconds = seconds_since_epoch(clock);
  return seconds ? std::to_string(*seconds) : std::string();
}

bool update_check_due(std::string_view checked_at, const platform::Clock& clock) {
  const auto then = parse_u64(checked_at);
  // An absent or unreadable timestamp makes the check due at once.
  if (!then) return true;
  const auto now = seconds_since_epoch(clock);
  if (!now) return false;
  // A timestamp later than now counts as zero seconds elapsed, so the check is not due.
  const std::uint64_t elapsed = *now > *then ? *now - *then : 0;
  return elapsed >= kUpdateCheckIntervalSeconds;
}

}  // namespace brv::commands::update
