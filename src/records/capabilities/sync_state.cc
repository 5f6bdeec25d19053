/*
 * Field tables for the saved state of sync tasks and for the reset answer; each task's stats use
 * the same table as the status records.
 */
#include "records/capabilities/sync_state.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(SyncStateGetTask,
    field<&Self::key>("key"),
    field<&Self::state>("state"),
    field<&Self::initialized_at>("initializedAt"),
    field<&Self::stats>("stats"));

BRV_DEFINE_RECORD(SyncStateGetResponse, field<&Self::tasks>("tasks"));

BRV_DEFINE_RECORD(SyncStateResetResponse, field<&Self::success>("success"));

}  // namespace brv::records
