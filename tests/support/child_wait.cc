#include "support/child_wait.h"

#include <sys/resource.h>

#include <csignal>

#include "support/wait_for.h"

namespace brv::testing {

std::optional<platform::ExitStatus> wait_with_deadline(platform::Child& child, std::chrono::milliseconds timeout) {
  std::optional<platform::ExitStatus> status;
  bool failed = false;
  wait_for(
      [&] {
        auto polled = child.try_wait();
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

void keep_core_dumps_off() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_CORE, &limit) != 0) return;
  limit.rlim_cur = 0;
  (void)::setrlimit(RLIMIT_CORE, &limit);
}

}  // namespace brv::testing
