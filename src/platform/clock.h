#pragma once

#include <chrono>
#include <mutex>
#include <vector>

namespace brv::platform {

// The time source of code that waits (login polling, watch modes, update
// checks). Tests pass a FakeClock so nothing waits for real.
class Clock {
public:
  using WallTime = std::chrono::system_clock::time_point;
  using SteadyTime = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::nanoseconds;

  virtual ~Clock() = default;
  // Wall-clock time, for timestamps stored in files.
  virtual WallTime now() const = 0;
  // Monotonic time, for measuring waits and deadlines.
  virtual SteadyTime steady_now() const = 0;
  // Blocks the calling thread for `duration`.
  virtual void sleep_for(Duration duration) = 0;
};

// The real clocks and std::this_thread::sleep_for.
Clock& system_clock();

// A clock that only moves when told to. sleep_for returns at once, advancing
// both times by the duration and recording it. Thread-safe.
class FakeClock final : public Clock {
public:
  explicit FakeClock(WallTime start = WallTime(std::chrono::seconds(1'700'000'000)));

  WallTime now() const override;
  SteadyTime steady_now() const override;
  void sleep_for(Duration duration) override;

  // Moves both times forward without recording a sleep.
  void advance(Duration duration);
  void set_now(WallTime time);
  // Every duration passed to sleep_for, in order.
  std::vector<Duration> sleeps() const;

private:
  mutable std::mutex mutex_;
  WallTime wall_;
  SteadyTime steady_;
  std::vector<Duration> sleeps_;
};

}  // namespace brv::platform
