/*
 * Builds the starting state and holds the small mutators that key actions and task results use to
 * change it: queueing an outcome's tasks, setting the status line and adding activity entries.
 * Every stored instant comes from app.now(), so the clock passed at construction must outlive the
 * state.
 */
#include "workers_ui/app/app.h"

#include <unistd.h>

#include <iterator>
#include <utility>

namespace brv::workers_ui::app {

TuiApp new_tui_app(std::string base_url, const config::Env& env, const platform::Clock& clock) {
  TuiApp app;
  app.screens.emplace_back(WorkersScreen{});
  app.no_color = config::env_var_unicode(env, "NO_COLOR").has_value();
  app.base_url = std::move(base_url);
  // Queued rather than run, so construction never blocks; the WorkersScreen above starts with
  // loading true to match this outstanding load.
  app.task_queue.emplace_back(tasks::LoadWorkers{});
  app.clipboard.path = env.raw("PATH");
  app.clipboard.wayland_display = env.raw("WAYLAND_DISPLAY");
  app.clipboard.display = env.raw("DISPLAY");
  // Standard error is the terminal the UI draws on.
  app.clipboard.terminal_fd = STDERR_FILENO;
  app.clock = &clock;
  return app;
}

// std::get throws std::bad_variant_access if the front entry is not a WorkersScreen; new_tui_app
// puts one there and apply_action_outcome never pops the last screen.
WorkersScreen& worker_screen(TuiApp& app) { return std::get<WorkersScreen>(app.screens.front()); }
const WorkersScreen& worker_screen(const TuiApp& app) { return std::get<WorkersScreen>(app.screens.front()); }

void apply_action_outcome(TuiApp& app, ActionOutcome outcome) {
  app.task_queue.insert(app.task_queue.end(), std::make_move_iterator(outcome.tasks.begin()),
                        std::make_move_iterator(outcome.tasks.end()));
  if (outcome.popup) app.popup = std::move(outcome.popup);
  if (outcome.status) app.status = std::move(outcome.status);
  // Requiring two screens keeps the worker screen at the bottom: asking to pop when it stands
  // alone does nothing.
  if (outcome.pop_screen && app.screens.size() >= 2) app.screens.pop_back();
  if (outcome.quit) app.should_quit = true;
}

void set_status_text(TuiApp& app, StatusKind kind, std::string_view text) {
  app.status = make_status_message(kind, text, app.now());
}

void set_status_message(TuiApp& app, StatusKind kind, std::string text) { set_status_text(app, kind, text); }

void push_activity_entry(TuiApp& app, std::string label, std::string_view method, std::optional<std::string> error,
                         std::optional<std::uint16_t> status, std::chrono::nanoseconds elapsed) {
  app::push_activity_entry(app.activity_log,
                           ActivityEntry{std::move(label), std::move(error), app.now(), method, status, elapsed});
}

}  // namespace brv::workers_ui::app
