#pragma once

// The one-line status message under the screen. The event loop removes it
// three seconds after it was set.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace brv::workers_ui::app {

enum class StatusKind : std::uint8_t { Success = 0, Warning = 1, Error = 2 };

struct StatusMessage {
  std::string text;  // one line, made by sanitize_status_text
  StatusKind kind = StatusKind::Success;
  platform::Clock::SteadyTime set_at{};
};

inline constexpr std::size_t kStatusTextLimit = 120;  // bytes, before the ellipsis

// Makes a text one short line: whatever follows the first "<" is dropped
// (markup such as an HTML error page) and the rest trimmed; every run of
// Unicode white space, line breaks included, becomes one space and the ends
// are trimmed; a result over 120 bytes is cut at the last character boundary
// at or before byte 120 and "…" appended.
std::string sanitize_status_text(std::string_view text);

// A status message of the sanitised text, set at `now`.
StatusMessage make_status_message(StatusKind kind, std::string_view text, platform::Clock::SteadyTime now);

}  // namespace brv::workers_ui::app
