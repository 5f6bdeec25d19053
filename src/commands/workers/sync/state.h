#pragma once

#include <string>

#include "commands/context.h"
#include "commands/workers/sync_args.h"
#include "error/result.h"
#include "platform/clock.h"
#include "records/capabilities/sync_state.h"

// `brv workers sync state get` and `state reset`: the saved cursor and run
// statistics of a syncable capability, shown or cleared.
namespace brv::commands::workers::sync::state {

// The state text of `state get` for a non-empty task list: the database
// line (when `link_text` is not empty: the link as shown), then one block
// per task, with the style sequences as they stand.
std::string render_sync_state_text(const records::SyncStateGetResponse& response, const std::string& link_text,
                                   const platform::Clock& clock);

}  // namespace brv::commands::workers::sync::state
