#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

// The time stamps of the daily release check in cache.json.
namespace brv::commands::update {

inline constexpr unsigned long long kUpdateCheckIntervalSeconds = 86'400;

// The clock as whole seconds since 1970 in decimal; empty before 1970.
std::string unix_seconds_text(const platform::Clock& clock);

// Whether a new check is due after one made at `checked_at`. A text that is
// not an unsigned 64-bit decimal (one optional "+", then digits) makes it
// due without reading the clock; a clock before 1970 makes it not due; a
// time in the future counts as no time passed.
bool update_check_due(std::string_view checked_at, const platform::Clock& clock);

}  // namespace brv::commands::update
