/*
 * Field tables for the answers to running a capability now: a forced sync run's success flag, a
 * run's JSON result, and one dry-run page nested under `result`.
 */
#include "records/capabilities/capability_run.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(SyncForceRunResponse, field<&Self::success>("success"));

BRV_DEFINE_RECORD(RunCapabilityResponse, field<&Self::result>("result"));

BRV_DEFINE_RECORD(SyncDryRunObject,
    field<&Self::key>("key"),
    field<&Self::properties>("properties"));

BRV_DEFINE_RECORD(SyncDryRunResponse,
    field<&Self::done>("done"),
    field<&Self::next_context>("nextContext"),
    field<&Self::objects>("objects"),
    field<&Self::collection_id>("collectionId"));

BRV_DEFINE_RECORD(SyncDryRunResponseWrapper, field<&Self::result>("result"));

}  // namespace brv::records
