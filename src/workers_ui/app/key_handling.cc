/*
 * Routes key presses through three layers. EditedFilter bundles pointers into the state for
 * whichever filter is being typed, so one editor serves both the worker list and a worker's run
 * table. popup_key consumes keys for the open popup and may queue a confirmed task.
 * screen_key_action maps the remaining keys to actions, allowing t, p, v and c only on the screens
 * where they apply.
 */
#include "workers_ui/app/key_handling.h"

#include <optional>
#include <string>

#include "text/utf8.h"
#include "workers_ui/app/actions.h"
#include "workers_ui/app/app.h"
#include "workers_ui/app/filters.h"
#include "workers_ui/app/selection.h"

namespace brv::workers_ui::app {
namespace {

using platform::Key;
using platform::KeyCode;

bool is_char(const Key& key, char32_t ch) { return key.code == KeyCode::Char && key.ch == ch; }

// ---- Filter editor ---------------------------------------------------------

// The filter being typed, with what resets its selection; none when no
// filter is being edited on the top screen.
struct EditedFilter {
  // Pointers into the TuiApp, valid only until the state is changed, so an EditedFilter is used at
  // once within one key and never kept.
  std::optional<std::string>* text;
  bool* editing;
  std::size_t* worker_selection = nullptr;            // the worker filter's
  std::optional<std::size_t>* run_selection = nullptr;  // a run filter's

  // Goes back to the first kept item, because the kept set changes with the filter and an old
  // index could point past its end or at a different item.
  void reset_selection() const {
    if (worker_selection != nullptr) *worker_selection = 0;
    if (run_selection != nullptr) *run_selection = 0;
  }
};

std::optional<EditedFilter> edited_filter(TuiApp& app) {
  auto* screen = std::get_if<WorkersScreen>(&app.screens.back());
  if (screen == nullptr) return std::nullopt;
  // With the list focused only the worker filter can be edited; with the detail focused only the
  // selected worker's run filter.
  if (screen->focus == WorkersFocus::List) {
    if (!screen->filter_editing) return std::nullopt;
    return EditedFilter{&screen->filter, &screen->filter_editing, &screen->selected, nullptr};
  }
  WorkerDetail* detail = selected_worker_detail(*screen, app.worker_data);
  if (detail == nullptr || !detail->run_filter_editing) return std::nullopt;
  // Resetting through this pointer assigns 0 to the run table's optional selection, so the first
  // run becomes selected even if nothing was selected before.
  return EditedFilter{&detail->run_filter, &detail->run_filter_editing, nullptr, &detail->run_table.selected};
}

void edit_filter(const EditedFilter& filter, const Key& key) {
  std::optional<std::string>& text = *filter.text;
  switch (key.code) {
    case KeyCode::Char:
      // A missing filter starts from empty; e.g. filter "ab" plus typed "c" becomes "abc".
      text.emplace(text.value_or(std::string()) + key.text);
      filter.reset_selection();
      break;
    case KeyCode::Backspace:
      // Backspace can leave the filter set but empty; Enter then turns it into none.
      if (text) text::pop_last_char(*text);
      filter.reset_selection();
      break;
    // Enter ends editing but keeps a non-empty filter active.
    case KeyCode::Enter:
      *filter.editing = false;
      if (text && text->empty()) text.reset();
      break;
    // Esc drops the filter entirely, unlike Enter.
    case KeyCode::Esc:
      clear_list_filter(text, *filter.editing);
      filter.reset_selection();
      break;
    // Arrows and other keys are swallowed while editing, so navigation waits until editing ends.
    default:
      break;
  }
}

// ---- Popups ----------------------------------------------------------------

// Hands the key to the open popup; whether the key goes on to the screen
// (only "q" closing the error popup).
bool popup_key(TuiApp& app, const Key& key) {
  // Called only when a popup is open; handle_key_event checks app.popup first.
  Popup& popup = *app.popup;
  if (std::holds_alternative<ErrorPopup>(popup)) {
    app.popup.reset();
    // Any key closes the error popup, but only q goes on, so one q both closes it and quits.
    return is_char(key, U'q');
  }
  if (std::holds_alternative<HelpPopup>(popup)) {
    app.popup.reset();
    // Any key closes the help popup and is consumed.
    return false;
  }
  if (auto* log = std::get_if<ActivityLogPopup>(&popup)) {
    if (key.code == KeyCode::Up || is_char(key, U'k')) {
      if (log->selected > 0) --log->selected;
    } else if (key.code == KeyCode::Down || is_char(key, U'j')) {
      // Down stops at the last entry; with an empty log the selection stays at 0.
      if (log->selected + 1 < app.activity_log.size()) ++log->selected;
    } else if (key.code == KeyCode::Esc || is_char(key, U'L')) {
      app.popup.reset();
    }
    return false;
  }
  // A confirmation: "y" queues its task, "n" and Esc close it.
  if (is_char(key, U'y')) {
    // Only the two confirmation alternatives remain here, so a popup that is not
    // ConfirmTriggerPopup must be ConfirmPauseResumePopup.
    tasks::TuiTask task = std::holds_alternative<ConfirmTriggerPopup>(popup)
                              ? tasks::TuiTask(std::get<ConfirmTriggerPopup>(popup).task)
                              : tasks::TuiTask(std::get<ConfirmPauseResumePopup>(popup).task);
    // The task is built before the reset, because the reset destroys the popup that holds it.
    app.popup.reset();
    app.task_queue.push_back(std::move(task));
  } else if (is_char(key, U'n') || key.code == KeyCode::Esc) {
    app.popup.reset();
  }
  // Any other key leaves a confirmation open.
  return false;
}

// ---- Key map ---------------------------------------------------------------

// The action of a key on the top screen, or none. Modifiers are not looked
// at: Shift shows in the character, Alt and Control leave it as it is.
std::optional<TuiAction> screen_key_action(const TuiApp& app, const Key& key) {
  const Screen& top = app.screens.back();
  const auto* workers = std::get_if<WorkersScreen>(&top);
  // True only for the worker screen with its detail pane focused.
  const bool detail = workers != nullptr && workers->focus == WorkersFocus::Detail;
  const bool capability = std::holds_alternative<CapabilityScreen>(top);
  const bool run_logs = std::holds_alternative<RunLogsScreen>(top);
  switch (key.code) {
    case KeyCode::Down:
      return TuiAction::Down;
    case KeyCode::Up:
      return TuiAction::Up;
    case KeyCode::Enter:
      return TuiAction::Open;
    case KeyCode::Esc:
      return TuiAction::Back;
    case KeyCode::Tab:
    case KeyCode::BackTab:
      // Only the worker screen has two panes to switch between.
      if (workers != nullptr) return TuiAction::ToggleFocus;
      return std::nullopt;
    case KeyCode::Right:
      return TuiAction::Right;
    case KeyCode::Left:
      return TuiAction::Left;
    case KeyCode::Char:
      break;
    default:
      return std::nullopt;
  }
  // Only Char keys get here; uppercase L means the activity log, while lowercase l means Right.
  switch (key.ch) {
    case U'q':
      return TuiAction::Quit;
    case U'j':
      return TuiAction::Down;
    case U'k':
      return TuiAction::Up;
    case U'l':
      return TuiAction::Right;
    case U'h':
      return TuiAction::Left;
    case U'r':
      return TuiAction::Refresh;
    case U'/':
      return TuiAction::Filter;
    case U'?':
      return TuiAction::ShowHelp;
    case U'L':
      return TuiAction::ShowActivityLog;
    case U't':
      // On the worker list or the run-logs screen these keys give no action.
      if (detail || capability) return TuiAction::RequestTrigger;
      return std::nullopt;
    case U'p':
      if (detail || capability) return TuiAction::RequestPauseResume;
      return std::nullopt;
    case U'v':
      if (detail) return TuiAction::ViewRuns;
      return std::nullopt;
    case U'c':
      if (run_logs) return TuiAction::CopyLogs;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

void handle_key_event(TuiApp& app, const Key& key) {
  // Checked first, so Ctrl+C quits even while a filter is typed or a popup is open.
  if (key.is_ctrl('c')) {
    app.should_quit = true;
    return;
  }
  // Looked up afresh for each key, since an earlier key may have changed focus or selection.
  if (std::optional<EditedFilter> filter = edited_filter(app)) {
    edit_filter(*filter, key);
    return;
  }
  // popup_key returns true only for q on an error popup; that q then goes through the key map and
  // quits.
  if (app.popup && !popup_key(app, key)) return;
  if (std::optional<TuiAction> action = screen_key_action(app, key)) perform_tui_action(app, *action);
}

}  // namespace brv::workers_ui::app
