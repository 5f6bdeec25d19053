#pragma once

#include <optional>

namespace brv::platform {

// Whether `fd` refers to a terminal.
bool is_terminal(int fd);

struct TerminalSize {
  unsigned short rows = 0;
  unsigned short cols = 0;
};

// The window size of the terminal on `fd`, when it is one and reports a size.
std::optional<TerminalSize> terminal_size(int fd);

}  // namespace brv::platform
