#pragma once

// The status toast: the current status message in one bold row just above
// the bottom edge, ending two columns before the right edge, drawn over
// everything else.
//
//                                        ✓ Triggered sync "orders"   │
//   ╰────────────────────────────────────────────────────────────────╯

#include <string>
#include <string_view>

#include "workers_ui/app/status.h"
#include "tui/frame.h"

namespace brv::workers_ui::ui {

// The icon before a message of this kind: "✓ " for a success, "⚠ " for a
// warning or an error.
std::string_view toast_icon(app::StatusKind kind);

// The message cut to `max_columns` columns at a character boundary with "…"
// appended, or whole when it fits.
std::string cut_toast_text(std::string_view text, std::size_t max_columns);

// Draws " {icon}{message} " in bold green (a success) or bold yellow (a
// warning or an error); the message is cut to half the frame width less the
// icon and 4 columns.
void draw_toast(tui::Frame& frame, const app::StatusMessage& status);

}  // namespace brv::workers_ui::ui
