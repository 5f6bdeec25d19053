#include "workers_ui/session/event_loop.h"

#include <utility>
#include <vector>

#include "workers_ui/app/task_results.h"
#include "workers_ui/app/tick.h"

namespace brv::workers_ui::session {
namespace {

struct Dispatch {
  app::TuiApp& app;
  const TuiLoopHooks& hooks;

  bool operator()(tasks::TuiTaskCompletion& done) const {
    bool changed = app::result_changes_screen(app, done.result);
    if (done.label) {
      app::push_activity_entry(app, std::move(*done.label), done.method, tasks::tui_task_error_text(done.result),
                               tasks::tui_task_status(done.result), done.elapsed);
      changed = true;
    }
    app::apply_task_result(app, std::move(done.result));
    return changed;
  }
  bool operator()(const platform::Key& key) const {
    hooks.handle_key(app, key);
    return true;
  }
  // The tick only counts, stamps refresh times and queues tasks; what shows
  // the count or the time marks its frame animated.
  bool operator()(Tick) const {
    ++app.tick_count;
    app::handle_tick(app);
    return false;
  }
  bool operator()(InputEnded) const {
    app.should_quit = true;
    return true;
  }
};

}  // namespace

bool expire_status(app::TuiApp& app) {
  if (!app.status) return false;
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(app.now() - app.status->set_at);
  if (age < kStatusLifetime) return false;
  app.status.reset();
  return true;
}

bool dispatch_tui_event(app::TuiApp& app, TuiEvent event, const TuiLoopHooks& hooks) {
  return std::visit(Dispatch{app, hooks}, event);
}

Status run_tui_loop(app::TuiApp& app, TuiEventSource& events, const TuiLoopHooks& hooks) {
  bool changed = true;  // nothing is on the screen yet
  for (;;) {
    changed = expire_status(app) || changed;
    if (Status drawn = hooks.draw(app, changed); !drawn) {
      const CliError& error = drawn.error();
      return CliError::io("draw frame", error::ErrorSource::make(error.message(), error.source_ptr()));
    }
    std::vector<tasks::TuiTask> queued = std::exchange(app.task_queue, {});
    for (tasks::TuiTask& task : queued) events.start(std::move(task));
    changed = dispatch_tui_event(app, events.next(), hooks);
    if (app.should_quit) return {};
    // The tasks that finished meanwhile are taken in before the next frame:
    // a sweep of many workers then costs a frame per batch, not per worker.
    while (std::optional<tasks::TuiTaskCompletion> done = events.next_finished()) {
      changed = dispatch_tui_event(app, std::move(*done), hooks) || changed;
      if (app.should_quit) return {};
    }
  }
}

}  // namespace brv::workers_ui::session
