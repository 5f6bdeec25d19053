#pragma once

// The bytes that bring a terminal from one buffer to the next: for each
// changed cell a cursor move (only where the cursor is not already there), a
// change of graphic rendition (only of what differs from the cell written
// before) and the grapheme.

#include <string>
#include <vector>

#include "tui/buffer.h"

namespace brv::tui {

inline constexpr const char* kClearScreen = "\x1b[2J";
inline constexpr const char* kResetStyle = "\x1b[0m";

// The updates in order, starting from an unknown cursor position and the
// terminal's default rendition, and ending with the default rendition.
std::string encode_updates(const std::vector<CellUpdate>& updates);

}  // namespace brv::tui
