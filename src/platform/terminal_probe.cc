#include "platform/terminal_probe.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace brv::platform {
namespace {

class SystemTerminalProbe final : public TerminalProbe {
public:
  bool is_terminal(int fd) const override { return ::isatty(fd) == 1; }
};

}  // namespace

const TerminalProbe& system_terminal_probe() {
  static const SystemTerminalProbe probe;
  return probe;
}

bool stdin_and_stderr_are_terminals(const TerminalProbe& probe) {
  return probe.is_terminal(STDIN_FILENO) && probe.is_terminal(STDERR_FILENO);
}

std::optional<TerminalSize> terminal_size(int fd) {
  struct winsize ws {};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return std::nullopt;
  return TerminalSize{ws.ws_col, ws.ws_row};
}

}  // namespace brv::platform
