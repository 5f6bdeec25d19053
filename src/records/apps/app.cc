/*
 * Binds the App, CreateAppResponse and CreateAppBuildResponse members to their camelCase JSON
 * keys; sourceUpload nests a PresignedUpload record.
 */
#include "records/apps/app.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(App,
    field<&Self::id>("id"));

BRV_DEFINE_RECORD(CreateAppResponse,
    field<&Self::app>("app"));

BRV_DEFINE_RECORD(CreateAppBuildResponse,
    field<&Self::version>("version"),
    field<&Self::source_upload>("sourceUpload"));

}  // namespace brv::records
