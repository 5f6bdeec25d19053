/*
 * Binds PresignedUpload's url and fields map to the keys "url" and "fields".
 */
#include "records/apps/presigned_upload.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(PresignedUpload,
    field<&Self::url>("url"),
    field<&Self::fields>("fields"));

}  // namespace brv::records
