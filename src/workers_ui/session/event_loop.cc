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

  void operator()(tasks::TuiTaskCompletion& done) const {
    if (done.label) {
      app::push_activity_entry(app, std::move(*done.label), done.method, tasks::tui_task_error_text(done.result),
                               tasks::tui_task_status(done.result), done.elapsed);
    }
    app::apply_task_result(app, std::move(done.result));
  }
  void operator()(const platform::Key& key) const { hooks.handle_key(app, key); }
  void operator()(Tick) const {
    ++app.tick_count;
    app::handle_tick(app);
  }
  void operator()(InputEnded) const { app.should_quit = true; }
};

}  // namespace

void expire_status(app::TuiApp& app) {
  if (!app.status) return;
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(app.now() - app.status->set_at);
  if (age >= kStatusLifetime) app.status.reset();
}

void dispatch_tui_event(app::TuiApp& app, TuiEvent event, const TuiLoopHooks& hooks) {
  std::visit(Dispatch{app, hooks}, event);
}

Status run_tui_loop(app::TuiApp& app, TuiEventSource& events, const TuiLoopHooks& hooks) {
  for (;;) {
    expire_status(app);
    if (Status drawn = hooks.draw(app); !drawn) {
      const CliError& error = drawn.error();
      return CliError::io("draw frame", error::ErrorSource::make(error.message(), error.source_ptr()));
    }
    std::vector<tasks::TuiTask> queued = std::exchange(app.task_queue, {});
    for (tasks::TuiTask& task : queued) events.start(std::move(task));
    dispatch_tui_event(app, events.next(), hooks);
    if (app.should_quit) return {};
    // The tasks that finished meanwhile are taken in before the next frame:
    // a sweep of many workers then costs a frame per batch, not per worker.
    while (std::optional<tasks::TuiTaskCompletion> done = events.next_finished()) {
      dispatch_tui_event(app, std::move(*done), hooks);
      if (app.should_quit) return {};
    }
  }
}

}  // namespace brv::workers_ui::session
