#pragma once

// The loop's periodic tick. The first tick is due at once; a tick missed
// while the loop was busy is not skipped: each is due one period after the
// one before, so late ticks come back to back until the timer has caught up.

#include <chrono>

#include "platform/clock.h"

namespace brv::workers_ui::session {

inline constexpr std::chrono::milliseconds kTuiTick{100};

class TickTimer {
public:
  using SteadyTime = platform::Clock::SteadyTime;

  TickTimer(SteadyTime start, std::chrono::nanoseconds period) : next_(start), period_(period) {}

  bool due(SteadyTime now) const { return now >= next_; }
  // Takes the due tick; the next one is one period later.
  void take() { next_ += period_; }
  // Whole milliseconds until the next tick, rounded up (0 when due), so a
  // wait of that length never ends before it.
  std::chrono::milliseconds until(SteadyTime now) const;

private:
  SteadyTime next_;
  std::chrono::nanoseconds period_;
};

}  // namespace brv::workers_ui::session
