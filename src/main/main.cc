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

// The process-wide set-up the main task runs on. A write to a closed pipe
// must fail as an error of that write instead of killing the process.
void prepare_process() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (sigaction(SIGPIPE, &ignore, nullptr) != 0) {
    const int code = errno;
    std::fprintf(stderr, "Failed building the Runtime: %s\n", brv::error::ErrorSource::from_errno(code)->text().c_str());
    std::abort();
  }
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
