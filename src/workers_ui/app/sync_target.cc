/*
 * Works out which capability the trigger and pause keys act on. selected_sync_target looks at the
 * top screen. On the worker screen it takes the Overview tab's selected row of the loaded
 * capabilities; on the capability screen it takes that screen's own worker and key. In both cases
 * the kind comes from the capability's tag, and the status is the first loaded sync status that
 * matches key and kind. A target can therefore exist with no kind or no status.
 */
#include "workers_ui/app/sync_target.h"

#include "records/capabilities/capability.h"
#include "workers_ui/app/app.h"
#include "workers_ui/app/selection.h"

namespace brv::workers_ui::app {
namespace {

// None when loaded_list gives no list, as well as when no status matches. The match is returned by
// value, so the target does not point into a list that a later reload replaces.
std::optional<records::SyncTaskStatus> matching_status(const WorkerDetail& detail, std::string_view key,
                                                       std::optional<records::CapabilityType> kind) {
  const auto* statuses = loaded_list(detail.sync_statuses);
  if (statuses == nullptr) return std::nullopt;
  const records::SyncTaskStatus* found = find_sync_status(*statuses, key, kind);
  if (found == nullptr) return std::nullopt;
  return *found;
}

std::optional<SyncTarget> worker_screen_target(const TuiApp& app, const WorkersScreen& screen) {
  if (screen.focus != WorkersFocus::Detail) return std::nullopt;
  const WorkerDetail* detail = selected_worker_detail(screen, app.worker_data);
  if (detail == nullptr || detail->tab != DetailTab::Overview) return std::nullopt;
  return selected_capability_target(*detail);
}

std::optional<SyncTarget> capability_screen_target(const TuiApp& app, const CapabilityScreen& screen) {
  const auto found = app.worker_data.details.find(screen.worker_id);
  if (found == app.worker_data.details.end()) return std::nullopt;
  const WorkerDetail& detail = found->second;
  // The key comes from the screen even when the worker's capabilities are not loaded or lack it.
  // The kind then stays none, and with no kind the status search matches on key alone.
  SyncTarget target{screen.worker_id, screen.capability_key, std::nullopt, std::nullopt};
  if (const auto* capabilities = loaded_list(detail.capabilities)) {
    for (const records::Capability& capability : *capabilities) {
      if (capability.key == screen.capability_key) {
        target.kind = sync_kind_of_tag(capability.tag);
        break;
      }
    }
  }
  target.status = matching_status(detail, target.capability_key, target.kind);
  return target;
}

}  // namespace

std::optional<records::CapabilityType> sync_kind_of_tag(std::string_view tag) {
  if (tag == records::capability_kind::kSync) return records::CapabilityType::Sync;
  if (tag == records::capability_kind::kAiConnector) return records::CapabilityType::AiConnector;
  return std::nullopt;
}

const records::SyncTaskStatus* find_sync_status(const std::vector<records::SyncTaskStatus>& statuses,
                                                std::string_view key,
                                                std::optional<records::CapabilityType> kind) {
  for (const records::SyncTaskStatus& status : statuses) {
    // With no kind every type matches. For key "x", a sync status and an ai_connector status both
    // qualify, and the first in list order wins.
    if (status.capability_key == key && (!kind || status.capability_type == *kind)) return &status;
  }
  return nullptr;
}

std::optional<SyncTarget> selected_capability_target(const WorkerDetail& detail) {
  const auto* capabilities = loaded_list(detail.capabilities);
  const std::optional<std::size_t> selected = detail.capability_table.selected;
  // The index is checked against the list because a capability reload replaces the list while
  // keeping an existing selection, so the list can shrink under it.
  if (capabilities == nullptr || !selected || *selected >= capabilities->size()) return std::nullopt;
  const records::Capability& capability = (*capabilities)[*selected];
  SyncTarget target{detail.worker.worker_id, capability.key, sync_kind_of_tag(capability.tag), std::nullopt};
  target.status = matching_status(detail, target.capability_key, target.kind);
  return target;
}

std::optional<SyncTarget> selected_sync_target(const TuiApp& app) {
  const Screen& top = app.screens.back();
  if (const auto* workers = std::get_if<WorkersScreen>(&top)) return worker_screen_target(app, *workers);
  if (const auto* capability = std::get_if<CapabilityScreen>(&top)) return capability_screen_target(app, *capability);
  return std::nullopt;
}

}  // namespace brv::workers_ui::app
