/*
 * Binds the upload-target records and the worker source download answer to their JSON keys.
 */
#include "records/workers/upload.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(WorkerArtifactUpload,
    field<&Self::url>("url"),
    field<&Self::fields>("fields"));

BRV_DEFINE_RECORD(PresignedUpload,
    field<&Self::url>("url"),
    field<&Self::fields>("fields"));

// The create and update answers carry the archive's own target as top-level url and fields, with
// the manifest's target nested under manifestUpload.
BRV_DEFINE_RECORD(CreateWorkerResponse,
    field<&Self::worker>("worker"),
    field<&Self::url>("url"),
    field<&Self::fields>("fields"),
    field<&Self::manifest_upload>("manifestUpload"));

BRV_DEFINE_RECORD(UpdateWorkerResponse,
    field<&Self::url>("url"),
    field<&Self::fields>("fields"),
    field<&Self::manifest_upload>("manifestUpload"));

BRV_DEFINE_RECORD(DownloadWorkerSourceResponse,
    field<&Self::worker_id>("workerId"),
    field<&Self::space_id>("spaceId"),
    field<&Self::download_url>("downloadUrl"));

}  // namespace brv::records
