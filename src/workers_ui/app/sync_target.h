#pragma once

// The capability that "t" (trigger) and "p" (pause or resume) act on, with
// its kind and its sync status when they are known.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/capabilities/sync_status.h"
#include "records/shared_enums.h"
#include "workers_ui/app/worker_data.h"

namespace brv::workers_ui::app {

struct TuiApp;

struct SyncTarget {
  std::string worker_id;
  std::string capability_key;
  // From the capability's `_tag`: exactly "sync" or "ai_connector"; none for
  // any other kind, and on the capability screen when the capability is not
  // among the loaded ones.
  std::optional<records::CapabilityType> kind;
  std::optional<records::SyncTaskStatus> status;  // the matching loaded status
};

// The syncable kind of a capability's `_tag`, or none.
std::optional<records::CapabilityType> sync_kind_of_tag(std::string_view tag);

// The first status whose capability key equals `key` and, when a kind is
// given, whose capability type is that kind; null when none matches.
const records::SyncTaskStatus* find_sync_status(const std::vector<records::SyncTaskStatus>& statuses,
                                                std::string_view key,
                                                std::optional<records::CapabilityType> kind);

// The selected capability of a worker's loaded capabilities as a target,
// whatever the tab; none when no capability is selected inside them.
std::optional<SyncTarget> selected_capability_target(const WorkerDetail& detail);

// The target on the top screen: the selected capability of the Overview tab
// (worker screen, detail focused) or the capability of the capability
// screen. None on any other screen or when nothing is selected.
std::optional<SyncTarget> selected_sync_target(const TuiApp& app);

}  // namespace brv::workers_ui::app
