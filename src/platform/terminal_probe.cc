/*
 * Gives the one system probe, built on first use and shared by every caller, and the interactive
 * check that works with any probe.
 */
#include "platform/terminal_probe.h"

#include <unistd.h>

namespace brv::platform {
namespace {

class SystemTerminalProbe final : public TerminalProbe {
public:
  bool is_terminal(int fd) const override { return platform::is_terminal(fd); }
};

}  // namespace

const TerminalProbe& system_terminal_probe() {
  static const SystemTerminalProbe probe;
  return probe;
}

bool stdin_and_stderr_are_terminals(const TerminalProbe& probe) {
  // Standard output is never asked, so output sent to a pipe or file does not change the answer.
  return probe.is_terminal(STDIN_FILENO) && probe.is_terminal(STDERR_FILENO);
}

}  // namespace brv::platform
