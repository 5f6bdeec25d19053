#pragma once

namespace brv::output::style {

// Escape sequences of the styles used on standard error. A style is written
// as its effect first, then its colour; every styled span ends with kReset.
inline constexpr const char* kReset = "\x1b[0m";
inline constexpr const char* kErrorLabel = "\x1b[1m\x1b[31m";    // bold, red
inline constexpr const char* kHintLabel = "\x1b[1m\x1b[36m";     // bold, cyan
inline constexpr const char* kWarningLabel = "\x1b[1m\x1b[33m";  // bold, yellow
inline constexpr const char* kSuccessLabel = "\x1b[32m";         // green
inline constexpr const char* kDim = "\x1b[2m";
inline constexpr const char* kGreen = "\x1b[32m";

}  // namespace brv::output::style
