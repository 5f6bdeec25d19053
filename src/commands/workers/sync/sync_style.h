#pragma once

// The escape sequences the sync status text, its watch mode and the sync
// state text write as they stand, whatever the stream and NO_COLOR say.
namespace brv::commands::workers::sync::style {

inline constexpr const char* kBold = "\x1b[1m";
inline constexpr const char* kDim = "\x1b[2m";
inline constexpr const char* kReset = "\x1b[0m";
inline constexpr const char* kRed = "\x1b[31m";
inline constexpr const char* kYellow = "\x1b[33m";
inline constexpr const char* kCyan = "\x1b[36m";
inline constexpr const char* kGreen = "\x1b[32m";
inline constexpr const char* kEraseToEnd = "\x1b[J";

}  // namespace brv::commands::workers::sync::style
