/*
 * Binds a worker's members, and the three responses that wrap one worker or a list of them, to
 * their JSON keys.
 */
#include "records/workers/worker.h"

#include "records/field_table.h"

namespace brv::records {

// Printed with --json: the three optional members are left out when absent.
BRV_DEFINE_RECORD(Worker,
    field<&Self::worker_id>("workerId"),
    field<&Self::name>("name"),
    field<&Self::space_id>("spaceId"),
    field<&Self::created_at>("createdAt"),
    field<&Self::updated_at>("updatedAt"),
    field<&Self::updated_by_name>("updatedByName", Write::OmitWhenAbsent),
    field<&Self::app_id>("appId", Write::OmitWhenAbsent),
    field<&Self::app_installation_id>("appInstallationId", Write::OmitWhenAbsent));

// Each wrapper has one member, and the worker inside it is read through the Worker table above,
// optional members included.
BRV_DEFINE_RECORD(ListWorkersResponse, field<&Self::workers>("workers"));
BRV_DEFINE_RECORD(GetWorkerResponse, field<&Self::worker>("worker"));
BRV_DEFINE_RECORD(RenameWorkerResponse, field<&Self::worker>("worker"));

}  // namespace brv::records
