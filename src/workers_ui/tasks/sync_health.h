#pragma once

// The worker list's health word, reduced from a worker's sync statuses, and
// the pick of one capability's status out of them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/capabilities/sync_status.h"
#include "records/shared_enums.h"

namespace brv::workers_ui::tasks {

// The statuses whose `disabled` flag is false, in response order.
std::vector<const records::SyncTaskStatus*> enabled_sync_statuses(const records::GetSyncStatusResponse& response);

// One health word for the worker, from its enabled statuses: none when there
// are none; "error" when any says exactly "error"; else "warning" when any
// says "warning"; else "healthy" when all say "healthy"; else the status word
// of the first.
std::optional<std::string> summarise_sync_health(const records::GetSyncStatusResponse& response);

// The first status (in response order) of the capability `capability_key`
// of the kind `kind`, or none.
std::optional<records::SyncTaskStatus> refreshed_sync_status(records::GetSyncStatusResponse response,
                                                             std::string_view capability_key,
                                                             records::CapabilityType kind);

}  // namespace brv::workers_ui::tasks
