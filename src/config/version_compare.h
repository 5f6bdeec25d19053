#pragma once

#include <string_view>

namespace brv::config {

// True when `candidate` is a newer version than `current`. Both are split at
// every "."; each part is an unsigned 64-bit number (an optional leading "+"
// and decimal digits), anything else counting as 0. The lists compare
// position by position; when one is a prefix of the other, the longer wins.
bool is_newer_version(std::string_view candidate, std::string_view current);

}  // namespace brv::config
