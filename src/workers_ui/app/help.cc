/*
 * Builds the help popup's lines from the top screen: the worker list or the detail pane for the
 * worker screen, a capability's keys, or the run-logs keys, always followed by the shared entries.
 * Entries for trigger, pause or resume, clearing a run filter and loading older runs appear only
 * when the selected worker's or capability's state allows them, so the list changes with the
 * selection.
 */
#include "workers_ui/app/help.h"

#include "workers_ui/app/app.h"
#include "workers_ui/app/selection.h"
#include "workers_ui/app/sync_target.h"

namespace brv::workers_ui::app {
namespace {

// Appended last by help_entries, after each context's own entries.
constexpr HelpEntry kCommonEntries[] = {
    {"L", "Activity log"},
    {"Esc", "Go back"},
    {"q", "Quit"},
    {"?", "Show this help"},
};

const char* pause_or_resume(const records::SyncTaskStatus& status) {
  return status.disabled ? "Resume sync" : "Pause sync";
}

// The entries of "t" and "p" for a target: "t" when it has a kind and a
// status, "p" when that kind is sync.
void add_sync_entries(std::vector<HelpEntry>& entries, const std::optional<SyncTarget>& target,
                      std::string_view trigger_label) {
  if (!target || !target->kind || !target->status) return;
  entries.push_back({"t", trigger_label});
  if (*target->kind == records::CapabilityType::Sync) entries.push_back({"p", pause_or_resume(*target->status)});
}

std::vector<HelpEntry> capability_help_entries(const TuiApp& app) {
  std::vector<HelpEntry> entries{{"↑/↓ or j/k", "Scroll"}};
  // The capability screen labels its trigger entry "Trigger", while the detail pane uses "Trigger
  // sync capability".
  add_sync_entries(entries, selected_sync_target(app), "Trigger");
  entries.push_back({"r", "Refresh"});
  return entries;
}

std::vector<HelpEntry> run_logs_help_entries() {
  return {{"↑/↓ or j/k", "Scroll logs"}, {"c", "Copy logs to clipboard"}};
}

}  // namespace

std::vector<HelpEntry> worker_list_help_entries() {
  return {
      {"↑/↓ or j/k", "Navigate workers"},
      {"Tab/Enter", "Focus detail pane"},
      {"/", "Filter workers"},
      {"r", "Refresh list"},
  };
}

std::vector<HelpEntry> detail_help_entries(const WorkersScreen& screen, const WorkerData& data) {
  std::vector<HelpEntry> entries{
      {"←→ / h/l", "Switch tabs"},
      {"↑/↓ or j/k", "Navigate / scroll"},
      {"Enter", "Open selected item"},
  };
  const WorkerDetail* detail = selected_worker_detail(screen, data);
  // With no selected worker, or its detail not created yet, only the fixed detail entries are
  // listed.
  if (detail != nullptr && detail->tab == DetailTab::Overview) {
    entries.push_back({"v", "View runs for capability"});
    add_sync_entries(entries, selected_capability_target(*detail), "Trigger sync capability");
  }
  if (detail != nullptr && detail->tab == DetailTab::Runs) {
    if (detail->run_filter) entries.push_back({"Esc", "Clear run filter"});
    // Listed while more runs exist or a load of older ones is outstanding.
    if (detail->runs_next_cursor || detail->loading_older_runs) entries.push_back({"↓ at end", "Load older runs"});
  }
  entries.push_back({"Tab", "Focus worker list"});
  entries.push_back({"r", "Refresh data"});
  return entries;
}

std::vector<HelpEntry> help_entries(const TuiApp& app) {
  std::vector<HelpEntry> entries;
  const Screen& top = app.screens.back();
  if (const auto* workers = std::get_if<WorkersScreen>(&top)) {
    // The detail entries read the selected worker's tab, filter and paging state, so they differ
    // per worker and tab.
    entries = workers->focus == WorkersFocus::List ? worker_list_help_entries()
                                                   : detail_help_entries(*workers, app.worker_data);
  } else if (std::holds_alternative<CapabilityScreen>(top)) {
    entries = capability_help_entries(app);
  } else {
    entries = run_logs_help_entries();
  }
  entries.insert(entries.end(), std::begin(kCommonEntries), std::end(kCommonEntries));
  return entries;
}

}  // namespace brv::workers_ui::app
