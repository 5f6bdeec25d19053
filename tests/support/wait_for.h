#pragma once

#include <chrono>
#include <thread>

namespace brv::testing {

// Checks `done` every `step` until it holds or `timeout` has passed; whether
// it held.
template <typename Done>
bool wait_for(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(10),
              std::chrono::milliseconds step = std::chrono::milliseconds(10)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace brv::testing
