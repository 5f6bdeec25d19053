#pragma once

// What the terminal UI knows of the workspace's workers: the rows of the
// worker list and, per worker ID, the detail state of each worker that was
// selected at some point.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "records/capabilities/capability.h"
#include "records/capabilities/sync_status.h"
#include "records/workers/env_var.h"
#include "records/workers/run.h"
#include "records/workers/worker.h"
#include "workers_ui/app/loadable.h"
#include "tui/table.h"
#include "workers_ui/tasks/task_result.h"

namespace brv::workers_ui::app {

using SteadyTime = platform::Clock::SteadyTime;

// The selected row (none at first) and the first visible row of a table.
using TableSelection = tui::TableState;

enum class DetailTab : std::uint8_t { Overview = 0, Runs = 1, Env = 2 };

struct OauthTokenEntry {
  std::string capability_key;
  tasks::OauthTokenState state;
};

// The cached detail state of one worker.
struct WorkerDetail {
  TableSelection capability_table;
  TableSelection run_table;
  Loadable<records::Capability> capabilities;
  Loadable<records::SyncTaskStatus> sync_statuses;
  Loadable<records::Run> runs;
  Loadable<records::Secret> secrets;  // the Env tab
  records::Worker worker;             // a copy; its worker ID is the map key
  std::vector<OauthTokenEntry> oauth_tokens;  // at most one per capability key
  std::optional<std::string> run_filter;
  bool run_filter_editing = false;
  std::optional<std::string> runs_next_cursor;  // of the next (older) page
  std::optional<SteadyTime> fetched_at;         // last periodic refresh
  std::uint16_t env_scroll = 0;
  bool loading_older_runs = false;
  DetailTab tab = DetailTab::Overview;
};

struct WorkerRow {
  records::Worker worker;
  // False until the worker's health read has come back. Then the health
  // word, or none (no enabled sync capability, or the read failed).
  bool health_known = false;
  std::optional<std::string> health;
};

struct WorkerData {
  std::vector<WorkerRow> rows;  // in the order of the last worker list
  // The rows (indexes into `rows`) the worker list showed on the frame last
  // drawn; none until a frame says, when every row counts as shown. A health
  // word that changes on a row not shown leaves the screen as it is.
  std::optional<std::vector<std::size_t>> rows_shown;
  std::optional<SteadyTime> health_checked_at;
  std::map<std::string, WorkerDetail, std::less<>> details;  // by worker ID
};

}  // namespace brv::workers_ui::app
