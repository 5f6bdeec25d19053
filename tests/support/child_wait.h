#pragma once

// Children a test signals midway: waiting for one with a deadline, so that a
// child that never ends fails its test (which names the case) instead of
// holding the suite until the runner's own time limit; and no core file
// from one that SIGQUIT ends.

#include <sys/types.h>

#include <chrono>
#include <optional>

#include "platform/spawn.h"
#include "support/sanitizer.h"

namespace brv::testing {

// How `child` ended, once it has; when `timeout` passes first (or waiting
// fails) the child is killed with SIGKILL and reaped, and the result is
// empty.
std::optional<platform::ExitStatus> wait_with_deadline(
    platform::Child& child, std::chrono::milliseconds timeout = std::chrono::milliseconds(30000) * kSanitizerSlowdown);

// How the child `pid` of this process ended, for one started without
// platform::Child (forked, or on a pseudo-terminal): its raw wait status
// (none when waiting failed), and whether it had to be killed because
// `timeout` passed first (it is then killed with SIGKILL and reaped).
struct Reaped {
  std::optional<int> status;
  bool killed = false;
};
Reaped reap_with_deadline(pid_t pid, std::chrono::milliseconds timeout);

// Sets this process's soft limit on core files to zero, which the children
// it starts from now on inherit, so that a child a test ends with SIGQUIT
// writes no core file.
void keep_core_dumps_off();

}  // namespace brv::testing
