/*
 * Gives the wait until the next tick, rounded up: 99.2 ms left becomes 100 ms.
 */
#include "workers_ui/session/tick_timer.h"

namespace brv::workers_ui::session {

std::chrono::milliseconds TickTimer::until(SteadyTime now) const {
  if (now >= next_) return std::chrono::milliseconds(0);
  return std::chrono::ceil<std::chrono::milliseconds>(next_ - now);
}

}  // namespace brv::workers_ui::session
