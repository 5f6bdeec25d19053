/*
 * Binds each worker request record to its camelCase JSON member names, written in the order listed
 * here.
 */
#include "records/requests/worker_requests.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(EmptyRequest);

BRV_DEFINE_RECORD(WorkerIdRequest,
    field<&Self::worker_id>("workerId"));

BRV_DEFINE_RECORD(CreateWorkerRequest,
    field<&Self::name>("name"),
    field<&Self::upload_type>("uploadType"));

BRV_DEFINE_RECORD(UpdateWorkerRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::upload_type>("uploadType"));

BRV_DEFINE_RECORD(RenameWorkerRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::name>("name"));

// stream has no omit rule, so "stream" is written on every build body.
BRV_DEFINE_RECORD(BuildWorkerRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::stream>("stream"));

// markDeploymentComplete has no write rule given, so it is written even when false; only
// deployRunId can be missing from the body.
BRV_DEFINE_RECORD(FetchAndSaveCapabilitiesRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::deploy_run_id>("deployRunId", Write::OmitWhenAbsent),
    field<&Self::mark_deployment_complete>("markDeploymentComplete"));

}  // namespace brv::records
