#pragma once

// The saved state of a capability's sync tasks and the answer to a reset.
// Read with records/record_reader.h.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/capabilities/sync_status.h"
#include "records/record_fwd.h"

namespace brv::records {

struct SyncStateGetTask {
  std::string key;
  nlohmann::json state;        // the saved cursor, opaque; may be null
  double initialized_at = 0;   // milliseconds since the Unix epoch; required
  SyncTaskStats stats;
};
BRV_DECLARE_RECORD(SyncStateGetTask);

struct SyncStateGetResponse {
  std::vector<SyncStateGetTask> tasks;
};
BRV_DECLARE_RECORD(SyncStateGetResponse);

struct SyncStateResetResponse {
  bool success = false;
};
BRV_DECLARE_RECORD(SyncStateResetResponse);

}  // namespace brv::records
