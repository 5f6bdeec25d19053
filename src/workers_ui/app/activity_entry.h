#pragma once

// The activity log of the terminal UI: one entry per finished background
// task that has a label, newest first, at most 100 of them.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace brv::workers_ui::app {

struct ActivityEntry {
  std::string label;                 // the task's label, e.g. "Load workers"
  std::optional<std::string> error;  // the error's message when the task failed
  platform::Clock::SteadyTime at;    // when the entry was added (the task's completion)
  std::string_view method;           // static: "GET", "POST" or "PATCH"
  // 200 for a success, the failure's HTTP status, or 0 when it carries none.
  std::optional<std::uint16_t> status;
  std::chrono::nanoseconds duration{0};  // how long the task ran
};

inline constexpr std::size_t kActivityLogLimit = 100;

using ActivityLog = std::deque<ActivityEntry>;

// Puts the entry first; the oldest entry beyond the limit is dropped.
inline void push_activity_entry(ActivityLog& log, ActivityEntry entry) {
  log.push_front(std::move(entry));
  if (log.size() > kActivityLogLimit) log.pop_back();
}

}  // namespace brv::workers_ui::app
