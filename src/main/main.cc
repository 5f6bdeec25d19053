#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/context.h"
#include "error/error_source.h"
#include "main/main_task.h"
#include "platform/standard_descriptors.h"

namespace {

// Sets `sig` to `disposition` (SIG_IGN or SIG_DFL); a failure is the
// start-up failure that cannot normally happen.
void set_signal_disposition(int sig, void (*disposition)(int)) {
  struct sigaction action {};
  action.sa_handler = disposition;
  sigemptyset(&action.sa_mask);
  if (sigaction(sig, &action, nullptr) != 0) {
    const int code = errno;
    std::fprintf(stderr, "Failed building the Runtime: %s\n", brv::error::ErrorSource::from_errno(code)->text().c_str());
    std::abort();
  }
}

// The process-wide set-up the main task runs on. A write to a closed pipe
// must fail as an error of that write instead of killing the process. An
// ignored SIGCHLD survives exec (some supervisors and shells start programs
// so), and with it the kernel reaps children itself, so that no wait for a
// child (a build, npm, git) could learn how it ended: its default action
// comes back.
void prepare_process() {
  set_signal_disposition(SIGPIPE, SIG_IGN);
  set_signal_disposition(SIGCHLD, SIG_DFL);
}

}  // namespace

int main(int argc, char** argv) {
  brv::platform::hold_closed_standard_descriptors();
  prepare_process();
  std::vector<std::string> args(argv, argv + argc);
  if (args.empty()) args.emplace_back("brv");

  const brv::commands::ProcessHost process;
  const int status = brv::main::run_main_task(args, process.host());
  std::fflush(stdout);
  return status;
}
