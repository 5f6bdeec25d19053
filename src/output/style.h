#pragma once

#include <cstddef>
#include <string>

namespace brv::output::style {

// Escape sequences of the styles used on standard error. A style is written
// as its effect first, then its colour; every styled span ends with kReset.
inline constexpr const char* kReset = "\x1b[0m";
inline constexpr const char* kErrorLabel = "\x1b[1m\x1b[31m";    // bold, red
inline constexpr const char* kHintLabel = "\x1b[1m\x1b[36m";     // bold, cyan
inline constexpr const char* kWarningLabel = "\x1b[1m\x1b[33m";  // bold, yellow
inline constexpr const char* kSuccessLabel = "\x1b[32m";         // green
inline constexpr const char* kBold = "\x1b[1m";
inline constexpr const char* kDim = "\x1b[2m";
inline constexpr const char* kRed = "\x1b[31m";
inline constexpr const char* kGreen = "\x1b[32m";
inline constexpr const char* kYellow = "\x1b[33m";
inline constexpr const char* kCyan = "\x1b[36m";
inline constexpr const char* kBoldUnderline = "\x1b[1;4m";  // help headings
// Clears from the cursor to the end of the screen (a redrawn block).
inline constexpr const char* kEraseToEnd = "\x1b[J";

// Moves the cursor up `lines` lines (to redraw the block written there).
inline std::string cursor_up(std::size_t lines) { return "\x1b[" + std::to_string(lines) + "A"; }

}  // namespace brv::output::style
