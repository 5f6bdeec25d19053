/*
 * Decides what one frame shows and paints it in layers. draw_tui first empties the record of shown
 * worker rows, lets an error popup take the whole frame, and otherwise draws the top screen of the
 * stack, then any other popup, then the status toast, so each later layer covers the earlier ones.
 * The workers screen chooses between loading, load failure, no workers, the wide split view, and
 * the narrow list or detail screen. After drawing, it turns the row pointers the list reported
 * into indexes into worker_data.rows. draw_tui_frame runs all of this through the terminal's
 * change-aware draw and removes colours afterwards when no_color is set.
 */
#include "tui/rect.h"
#include "workers_ui/ui/draw_frame.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "workers_ui/app/filters.h"
#include "workers_ui/app/selection.h"
#include "tui/paragraph.h"
#include "workers_ui/ui/activity_log.h"
#include "workers_ui/ui/capability_screen.h"
#include "workers_ui/ui/elements.h"
#include "workers_ui/ui/master_detail.h"
#include "workers_ui/ui/popups.h"
#include "workers_ui/ui/run_logs.h"
#include "workers_ui/ui/toast.h"
#include "workers_ui/ui/worker_detail.h"
#include "workers_ui/ui/worker_list.h"

namespace brv::workers_ui::ui {
namespace {

// Frames narrower than this get the narrow layout, which shows the list or the detail alone; 99
// columns is narrow and 100 is wide.
constexpr std::uint16_t kWideWidth = 100;
// Column count of the list pane in the wide split view, passed on as MasterDetail::master_width.
constexpr std::uint16_t kListWidth = 35;

// Only retry, help and quit make sense when the worker list could not be loaded.
const std::vector<KeyHint> kFailedHints = {{"r", "retry"}, {"?", "help"}, {"q", "quit"}};
const std::vector<KeyHint> kEmptyHints = {{"r", "refresh"}, {"esc", "back"}, {"?", "help"}, {"q", "quit"}};
// The wide view adds pane switching and tab keys, because both panes are on screen at once.
const std::vector<KeyHint> kWideHints = {
    {"\u2191\u2193", "navigate"}, {"tab", "switch pane"}, {"\u2190\u2192", "tabs"}, {"enter", "select"},
    {"r", "refresh"},             {"esc", "back"},        {"?", "help"},            {"q", "quit"},
};

void draw_load_failure(tui::Frame& frame, std::string_view title, const std::string& error) {
  const tui::Block block = styled_block(title, key_hints_line(kFailedHints));
  const tui::Rect inner = block.inner(frame.area());
  frame.render_widget(block, frame.area());
  // Three rows from the one above the middle row, kept inside the block.
  const std::uint16_t middle = inner.y + inner.height / 2;
  // With an inner area at y=1 and 20 rows high, middle is 11 and the three rows are 10 to 12.
  // saturating_sub keeps a middle of 0 from wrapping below zero, and the intersection trims the
  // rect when the inner area is under three rows tall.
  const tui::Rect rows = tui::Rect{inner.x, tui::saturating_sub(middle, 1), inner.width, 3}.intersection(inner);
  tui::Text text{tui::Line("Failed to load workers", tui::Style().fg(tui::Color::Red).bold()), tui::Line(""),
            tui::Line(error, tui::Style().dim())};
  frame.render_widget(tui::Paragraph(std::move(text)).alignment(tui::Alignment::Center), rows);
}

void draw_no_workers(tui::Frame& frame, std::string_view title) {
  const tui::Block block = styled_block(title, key_hints_line(kEmptyHints));
  const tui::Rect inner = block.inner(frame.area());
  frame.render_widget(block, frame.area());
  // With no inner area, the middle row would land outside the block, so nothing is written.
  if (inner.is_empty()) return;
  const tui::Rect row{inner.x, static_cast<std::uint16_t>(inner.y + inner.height / 2), inner.width, 1};
  frame.render_widget(tui::Paragraph(tui::Text(tui::Line("No workers found.", tui::Style().dim()))).alignment(tui::Alignment::Center), row);
}

// The wide workers screen: the list pane beside the selected worker's detail.
void draw_wide_workers(tui::Frame& frame, std::string_view title, app::TuiApp& app, const app::WorkersScreen& screen,
                       std::vector<const app::WorkerRow*>& shown) {
  const tui::Block block = styled_block(title, key_hints_line(kWideHints));
  const tui::Rect inner = block.inner(frame.area());
  frame.render_widget(block, frame.area());

  std::vector<const app::WorkerRow*> rows;
  // filter_worker_rows yields indexes into worker_data.rows. They become pointers into that same
  // vector, which is what lets draw_workers_screen later recover each index by pointer difference.
  for (const std::size_t i : app::filter_worker_rows(app.worker_data.rows, screen.filter)) {
    rows.push_back(&app.worker_data.rows[i]);
  }
  const app::WorkerDetail* detail = app::selected_worker_detail(screen, app.worker_data);
  MasterDetail view;
  // With no detail state the name is empty, so the title is just two spaces.
  view.detail_title = " " + std::string(detail != nullptr ? detail->worker.name : "") + " ";
  view.master_title = "Workers";
  view.filter = screen.filter;
  view.master_width = kListWidth;
  view.detail_focused = screen.focus == app::WorkersFocus::Detail;
  view.filter_editing = screen.filter_editing;
  // draw_master_detail appends the rows the list actually drew to `shown`, which the caller
  // converts into rows_shown after this returns.
  view.shown_rows = &shown;
  // The tab is passed only when the selected worker has detail state. The details map is passed by
  // reference so that the detail drawing can keep its tables' selections in it.
  const DetailContext context{app::selected_worker_id(screen, app.worker_data),
                              detail != nullptr ? std::optional<app::DetailTab>(detail->tab) : std::nullopt,
                              app.worker_data.details, app.tick_count};
  draw_master_detail(frame, inner, view, rows, screen.selected, context);
}

void draw_workers_screen(tui::Frame& frame, app::TuiApp& app, app::WorkersScreen& screen) {
  const std::string title = screen_breadcrumb(app);
  // The checks run in order: loading, then a load error, then an empty row list. Each of them
  // returns early, leaving rows_shown as the empty vector draw_tui set.
  if (screen.loading) {
    message_panel(frame, frame.area(), title, {tui::Line("Loading workers...", tui::Style().dim())});
    return;
  }
  if (screen.load_error) {
    draw_load_failure(frame, title, *screen.load_error);
    return;
  }
  if (app.worker_data.rows.empty()) {
    draw_no_workers(frame, title);
    return;
  }
  // Written back into the screen state, so the flag always matches the width of the last frame
  // drawn.
  screen.narrow = frame.area().width < kWideWidth;
  std::vector<const app::WorkerRow*> shown;
  if (!screen.narrow) {
    draw_wide_workers(frame, title, app, screen, shown);
  } else if (screen.focus == app::WorkersFocus::Detail) {
    draw_worker_detail_screen(frame, app);
  } else {
    draw_worker_list_screen(frame, app, title, &shown);
  }
  // emplace replaces the empty vector from draw_tui. Each pointer's distance from rows.data() is
  // its index, so a pointer to rows[3] records 3.
  std::vector<std::size_t>& rows_shown = app.worker_data.rows_shown.emplace();
  for (const app::WorkerRow* row : shown) rows_shown.push_back(static_cast<std::size_t>(row - app.worker_data.rows.data()));
}

// ErrorPopup is not handled here because draw_tui draws it first, across the whole frame.
void draw_popup(tui::Frame& frame, app::TuiApp& app, app::Popup& popup) {
  if (std::holds_alternative<app::ConfirmTriggerPopup>(popup) ||
      std::holds_alternative<app::ConfirmPauseResumePopup>(popup)) {
    // Both confirmation kinds share one popup; a missing question shows as an empty line.
    draw_confirm_popup(frame, confirmation_question(popup).value_or(""));
  } else if (const auto* help = std::get_if<app::HelpPopup>(&popup)) {
    draw_help_popup(frame, help->entries);
  } else if (auto* log = std::get_if<app::ActivityLogPopup>(&popup)) {
    // selected and scroll are passed from the popup itself, so the activity log drawing can write
    // its scroll offset back into it.
    draw_activity_log(frame, app.activity_log, log->selected, log->scroll, app.now());
  }
}

}  // namespace

void draw_tui(tui::Frame& frame, app::TuiApp& app) {
  // No worker row is shown unless the worker list below says otherwise.
  app.worker_data.rows_shown.emplace();
  if (app.popup) {
    // An error popup replaces everything and returns before the screen stack is consulted, so
    // neither the screen nor the toast is painted.
    if (const auto* error = std::get_if<app::ErrorPopup>(&*app.popup)) {
      draw_error_screen(frame, screen_breadcrumb(app), *error);
      return;
    }
  }
  if (app.screens.empty()) {
    // An empty stack breaks an invariant the rest of the app relies on, so the process stops
    // instead of drawing nothing.
    std::fputs("screen stack is never empty\n", stderr);
    std::abort();
  }
  app::Screen& top = app.screens.back();
  if (auto* workers = std::get_if<app::WorkersScreen>(&top)) {
    draw_workers_screen(frame, app, *workers);
  } else if (std::holds_alternative<app::CapabilityScreen>(top)) {
    draw_capability_screen(frame, app);
  } else if (std::holds_alternative<app::RunLogsScreen>(top)) {
    draw_run_logs_screen(frame, app);
  }
  // A popup is drawn after the screen so that it covers it, and the toast is drawn last so that it
  // stays on top of both.
  if (app.popup) draw_popup(frame, app, *app.popup);
  if (app.status) draw_toast(frame, *app.status);
}

Status draw_tui_frame(tui::Terminal& terminal, app::TuiApp& app, bool changed) {
  // With `changed` false, the closure runs only when the terminal reports that the frame could
  // differ.
  return terminal.draw_if_changed(changed, [&app](tui::Frame& frame) {
    draw_tui(frame, app);
    // Applied after every widget has drawn, so it overrides each colour they set with Reset for
    // both foreground and background.
    if (app.no_color) frame.buffer().set_style(frame.area(), tui::Style().fg(tui::Color::Reset).bg(tui::Color::Reset));
  });
}

}  // namespace brv::workers_ui::ui
