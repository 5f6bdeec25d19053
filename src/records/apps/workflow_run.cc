/*
 * Binds the workflow-run records to their camelCase keys. Only members given both Read::Default
 * and Write::OmitWhenAbsent are the defaulted ones; every other member carries no flag, including
 * optional ones such as endedAt.
 */
#include "records/apps/workflow_run.h"

#include "records/field_table.h"

namespace brv::records {

// Five of WorkflowRun's twelve entries carry both flags. endedAt carries neither, so an absent end
// time is still written, as null.
BRV_DEFINE_RECORD(WorkflowRun,
    field<&Self::run_id>("runId"),
    field<&Self::attempt_run_id>("attemptRunId", Read::Default, Write::OmitWhenAbsent),
    field<&Self::latest_attempt_run_id>("latestAttemptRunId"),
    field<&Self::workflow_key>("workflowKey"),
    field<&Self::status>("status"),
    field<&Self::trigger_type>("triggerType", Read::Default, Write::OmitWhenAbsent),
    field<&Self::actor_name>("actorName", Read::Default, Write::OmitWhenAbsent),
    field<&Self::started_at>("startedAt"),
    field<&Self::ended_at>("endedAt"),
    field<&Self::attempt_number>("attemptNumber"),
    field<&Self::workflow_input_request>("workflowInputRequest", Read::Default, Write::OmitWhenAbsent),
    field<&Self::workflow_wait_until>("workflowWaitUntil", Read::Default, Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(WorkflowRunAttempt,
    field<&Self::attempt_run_id>("attemptRunId"),
    field<&Self::attempt_number>("attemptNumber"),
    field<&Self::status>("status"),
    field<&Self::started_at>("startedAt"),
    field<&Self::ended_at>("endedAt"));

BRV_DEFINE_RECORD(GetWorkflowRunResponse,
    field<&Self::run>("run"));

// nextCursor is the only flagged member of each page answer, so a last page without a cursor still
// reads, and it is written without the key.
BRV_DEFINE_RECORD(ListWorkflowRunAttemptsResponse,
    field<&Self::run_id>("runId"),
    field<&Self::attempts>("attempts"),
    field<&Self::next_cursor>("nextCursor", Read::Default, Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(ListWorkflowRunsResponse,
    field<&Self::runs>("runs"),
    field<&Self::next_cursor>("nextCursor", Read::Default, Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(CancelWorkflowRunResponse,
    field<&Self::run>("run"),
    field<&Self::already_finished>("alreadyFinished"));

// None of these five entries carries a flag, so a log answer missing any of them fails to read.
BRV_DEFINE_RECORD(GetWorkflowRunLogsResponse,
    field<&Self::run_id>("runId"),
    field<&Self::attempt_run_id>("attemptRunId"),
    field<&Self::attempt_number>("attemptNumber"),
    field<&Self::logs>("logs"),
    field<&Self::log_object_status>("logObjectStatus"));

BRV_DEFINE_RECORD(TriggerResult,
    field<&Self::status>("status"),
    field<&Self::run_id>("runId"));

}  // namespace brv::records
