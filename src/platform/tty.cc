/*
 * Answers whether a descriptor is a terminal and asks the kernel for its window size through
 * TIOCGWINSZ.
 */
#include "platform/tty.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace brv::platform {

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

std::optional<TerminalSize> terminal_size(int fd) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return std::nullopt;
  return TerminalSize{ws.ws_row, ws.ws_col};
}

}  // namespace brv::platform
