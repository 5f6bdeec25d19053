/*
 * Waits for child processes with a deadline, polling every 5 ms. A child still running at the
 * deadline is killed with SIGKILL and then reaped. Also turns core dumps off.
 */
#include "support/child_wait.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>

#include "support/wait_for.h"

namespace brv::testing {

std::optional<platform::ExitStatus> wait_with_deadline(platform::Child& child, std::chrono::milliseconds timeout) {
  std::optional<platform::ExitStatus> status;
  bool failed = false;
  wait_for(
      [&] {
        auto polled = child.try_wait();
        // A failed poll ends the wait early, and with no status the child is then killed and
        // waited for, as on a timeout.
        if (!polled) failed = true;
        if (polled) status = *polled;
        return failed || status.has_value();
      },
      timeout, std::chrono::milliseconds(5));
  if (status) return status;
  child.kill(SIGKILL);
  (void)child.wait();
  return std::nullopt;
}

Reaped reap_with_deadline(pid_t pid, std::chrono::milliseconds timeout) {
  Reaped reaped;
  bool failed = false;
  const bool ended = wait_for(
      [&] {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) reaped.status = status;
        // EINTR keeps the polling going; any other waitpid error stops it.
        failed = done < 0 && errno != EINTR;
        return failed || reaped.status.has_value();
      },
      timeout, std::chrono::milliseconds(5));
  if (ended) return reaped;
  reaped.killed = true;
  ::kill(pid, SIGKILL);
  int status = 0;
  // The blocking wait is retried on EINTR; any other error returns with killed set and no status.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return reaped;
  }
  reaped.status = status;
  return reaped;
}

void keep_core_dumps_off() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_CORE, &limit) != 0) return;
  // Only the soft limit is zeroed; the hard limit is left as it was.
  limit.rlim_cur = 0;
  (void)::setrlimit(RLIMIT_CORE, &limit);
}

}  // namespace brv::testing
