/*
 * Binds each app request record to camelCase JSON member names, and the order of the fields here
 * is the order in which they are written. Fields marked Write::OmitWhenAbsent disappear when their
 * optional is empty, while the others, page sizes included, appear in every body.
 */
#include "records/requests/app_requests.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(DescribeFunctionRequest,
    field<&Self::function_name>("functionName"));

BRV_DEFINE_RECORD(CallFunctionRequest,
    field<&Self::function_name>("functionName"),
    field<&Self::function_args>("functionArgs"));

// With no attempt set, the body is just {"workerId":"w","runId":"r"}.
BRV_DEFINE_RECORD(WorkflowRunRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::run_id>("runId"),
    field<&Self::attempt_run_id>("attemptRunId", Write::OmitWhenAbsent));

// pageSize is written even when it is 0, while the two filters and the cursor are dropped when
// unset.
BRV_DEFINE_RECORD(ListWorkflowRunsRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::workflow_key>("workflowKey", Write::OmitWhenAbsent),
    field<&Self::status>("status", Write::OmitWhenAbsent),
    field<&Self::page_size>("pageSize"),
    field<&Self::cursor>("cursor", Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(ListWorkflowRunAttemptsRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::run_id>("runId"),
    field<&Self::page_size>("pageSize"),
    field<&Self::cursor>("cursor", Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(CreateAppRequest,
    field<&Self::name>("name"),
    field<&Self::description>("description", Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(CreateAppBuildRequest,
    field<&Self::app_id>("appId"));

BRV_DEFINE_RECORD(CompleteAppBuildRequest,
    field<&Self::app_id>("appId"),
    field<&Self::version>("version"));

}  // namespace brv::records
