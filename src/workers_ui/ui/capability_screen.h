#pragma once

// The capability screen: one capability of one worker over the whole frame,
// with its name, kind and sync status above the section of its kind
// (workers_ui/ui/capability_sections.h), scrolled by the screen's offset. Also the
// titles of the screen stack and the question of the confirmation popup.
//
//   screen_breadcrumb(app)        // "Workers › orders › r1"
//   confirmation_question(popup)  // "Pause sync \"orders\"?"

#include <optional>
#include <string>

#include "workers_ui/app/app.h"
#include "workers_ui/app/popup.h"
#include "tui/frame.h"

namespace brv::workers_ui::ui {

// The titles of the screen stack, bottom first, joined by " › ": "Workers"
// for the worker screen, the capability key for a capability screen, the
// run ID for a run-logs screen.
std::string screen_breadcrumb(const app::TuiApp& app);

// "Trigger <kind> \"<key>\"?", "Pause <kind> \"<key>\"?" or
// "Resume <kind> \"<key>\"?", the kind being "sync" or "ai_connector".
std::string confirmation_question(const app::ConfirmTriggerPopup& popup);
std::string confirmation_question(const app::ConfirmPauseResumePopup& popup);
// The question of a confirmation popup; none for the other popups.
std::optional<std::string> confirmation_question(const app::Popup& popup);

// Draws the capability screen on top of the stack over the whole frame:
// "Loading…" until the worker's capabilities are loaded and hold its key.
// Does nothing when the top screen is another one.
void draw_capability_screen(tui::Frame& frame, const app::TuiApp& app);

}  // namespace brv::workers_ui::ui
