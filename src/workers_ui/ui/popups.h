#pragma once

// The popups drawn over a screen: the yes/no confirmation, the help and the
// error screen (which takes the whole frame instead of floating over it).
// The activity log popup has its own file (activity_log.h).

#include <string_view>
#include <vector>

#include "workers_ui/app/popup.h"
#include "tui/frame.h"

namespace brv::workers_ui::ui {

// The confirmation, centred: four fifths of the frame width (at least 30
// and at most 60 columns), yellow rounded borders, the question wrapped to
// the inside width, a blank line and "[y] yes  [n] no".
void draw_confirm_popup(tui::Frame& frame, std::string_view question);

// The help, centred: 60 columns wide, cyan rounded borders titled " Help ",
// one line per entry ("  " and the key padded to 18 columns in bold, then
// the description) between blank lines, and "Press any key to dismiss".
// It is at most the frame height less 4 rows high; what does not fit is cut.
void draw_help_popup(tui::Frame& frame, const std::vector<app::HelpEntry>& entries);

// The error over the whole frame, a message panel titled `title` (the
// breadcrumb): "Error" in bold red, the message, the hint after "hint: "
// when there is one, and "Press any key to dismiss".
void draw_error_screen(tui::Frame& frame, std::string_view title, const app::ErrorPopup& error);

}  // namespace brv::workers_ui::ui
