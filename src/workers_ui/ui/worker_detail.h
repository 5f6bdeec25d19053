#pragma once

// The detail of one worker in three tabs: Overview (its identity and its
// capabilities with their sync status), Runs (its recent runs, filterable)
// and Env (its environment variable names). Drawn as the right pane of the
// wide workers screen and whole-screen on a narrow terminal.
//
//  Overview │ Runs │ Env
//
//   Worker ID      wrk_01
//   Created        2025-01-15 10:30:00
//   ...

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "records/capabilities/capability.h"
#include "records/capabilities/sync_status.h"
#include "records/workers/run.h"
#include "workers_ui/app/app.h"
#include "workers_ui/app/worker_data.h"
#include "tui/frame.h"
#include "tui/rect.h"
#include "tui/table.h"

namespace brv::workers_ui::ui {

// One capability table row: the key, the type word (upper case, bold, in
// the type's colour) and the status of the capability's sync task, found by
// key (and, for "sync" and "ai_connector", by kind) among `statuses`, which
// are null while not loaded.
tui::Row capability_row(const records::Capability& capability, const std::vector<records::SyncTaskStatus>* statuses);

// One run table row: run ID (dim), name, actor ("-" when none), exit code
// ("—" while running), start and end ("—" while running). The whole row is
// red when the run exited with a code other than 0.
tui::Row run_row(const records::Run& run);

// The tab bar and the body of the selected tab in `area`. The tables keep
// their selection and scroll offset in `detail` from frame to frame; nothing
// else is changed. `tick` turns the loading spinners.
void draw_worker_detail(tui::Frame& frame, app::WorkerDetail& detail, tui::Rect area, app::DetailTab tab, std::uint64_t tick);

// The detail of the selected worker over the whole frame, titled
// "brv › Workers › {name}"; the inside stays empty while no worker is
// selected or it has no detail state yet.
void draw_worker_detail_screen(tui::Frame& frame, app::TuiApp& app);

}  // namespace brv::workers_ui::ui
