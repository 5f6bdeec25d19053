#include "records/workers/run.h"

#include "records/field_table.h"

namespace brv::records {

// Printed with --json: a run that has not ended shows "endedAt": null and
// "exitCode": null; one without an actor or a result has no such member.
BRV_DEFINE_RECORD(Run,
    field<&Self::worker_id>("workerId"),
    field<&Self::space_id>("spaceId"),
    field<&Self::run_id>("runId"),
    field<&Self::name>("name"),
    field<&Self::actor_name>("actorName", Write::OmitWhenAbsent),
    field<&Self::exit_code>("exitCode", Write::NullWhenAbsent),
    field<&Self::started_at>("startedAt"),
    field<&Self::ended_at>("endedAt", Write::NullWhenAbsent),
    field<&Self::result>("result", Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(ListRunsResponse,
    field<&Self::runs>("runs"),
    field<&Self::next_cursor>("nextCursor", Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(GetRunLogsResponse, field<&Self::logs>("logs"));

}  // namespace brv::records
