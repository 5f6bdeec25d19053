/*
 * Supplies the clocks: system_clock returns one process-wide SystemClock over the standard clocks,
 * and FakeClock keeps a wall and a steady time under one mutex. Its sleep_for records every
 * duration and moves both times forward, advance moves both without recording, and set_now changes
 * the wall time only.
 */
#include "platform/clock.h"

#include <thread>

namespace brv::platform {
namespace {

class SystemClock final : public Clock {
public:
  WallTime now() const override { return std::chrono::system_clock::now(); }
  SteadyTime steady_now() const override { return std::chrono::steady_clock::now(); }
  void sleep_for(Duration duration) override {
    // Zero or negative durations return at once.
    if (duration > Duration::zero()) std::this_thread::sleep_for(duration);
  }
};

}  // namespace

Clock& system_clock() {
  static SystemClock clock;
  return clock;
}

// The steady time starts one hour past its epoch, whatever wall time is given.
FakeClock::FakeClock(WallTime start) : wall_(start), steady_(SteadyTime(std::chrono::hours(1))) {}

Clock::WallTime FakeClock::now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return wall_;
}

Clock::SteadyTime FakeClock::steady_now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return steady_;
}

void FakeClock::sleep_for(Duration duration) {
  std::lock_guard<std::mutex> lock(mutex_);
  sleeps_.push_back(duration);
  // Non-positive durations are recorded but do not move either time.
  if (duration > Duration::zero()) {
    wall_ += std::chrono::duration_cast<WallTime::duration>(duration);
    steady_ += std::chrono::duration_cast<SteadyTime::duration>(duration);
  }
}

void FakeClock::advance(Duration duration) {
  std::lock_guard<std::mutex> lock(mutex_);
  wall_ += std::chrono::duration_cast<WallTime::duration>(duration);
  steady_ += std::chrono::duration_cast<SteadyTime::duration>(duration);
}

void FakeClock::set_now(WallTime time) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The steady time is untouched, so deadlines measured with steady_now are not affected.
  wall_ = time;
}

std::vector<Clock::Duration> FakeClock::sleeps() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy taken under the lock, so callers can read it while other threads sleep.
  return sleeps_;
}

}  // namespace brv::platform
