#pragma once

// A terminal UI state on a fake clock, and the records its tests feed it.

#include <optional>
#include <string>
#include <vector>

#include "config/env.h"
#include "platform/clock.h"
#include "workers_ui/app/app.h"
#include "workers_ui/app/task_results.h"

namespace brv::workers_ui::app::testing {

inline records::Worker worker(std::string id, std::string name) {
  records::Worker w;
  w.worker_id = std::move(id);
  w.name = std::move(name);
  w.space_id = "space_1";
  return w;
}

inline records::Run run(std::string worker_id, std::string run_id, std::string name) {
  records::Run r;
  r.worker_id = std::move(worker_id);
  r.run_id = std::move(run_id);
  r.name = std::move(name);
  return r;
}

inline tasks::TuiErrorText failure(std::string message, std::optional<std::string> hint = std::nullopt) {
  return tasks::TuiErrorText{std::move(message), std::move(hint), 500, error::TuiErrorKind::Api};
}

struct AppFixture {
  platform::FakeClock clock;
  config::MapEnv env;
  TuiApp app = new_tui_app("https://api.test", env, clock);

  // A successful worker-list load, with the queue emptied first and after.
  void load_workers(std::vector<records::Worker> workers) {
    app.task_queue.clear();
    apply_task_result(app, tasks::WorkersLoaded{records::ListWorkersResponse{std::move(workers)}});
    app.task_queue.clear();
  }

  WorkerDetail& detail(const std::string& worker_id) { return app.worker_data.details.at(worker_id); }
};

}  // namespace brv::workers_ui::app::testing
