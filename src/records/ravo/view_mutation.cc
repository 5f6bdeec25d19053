/*
 * Binds the view-column mutation and model-view answers to their JSON member names. The order
 * listed is each record's element order in its array form.
 */
#include "records/ravo/view_mutation.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(ViewColumnMutationResponse,
    field<&Self::column_id>("columnId"),
    field<&Self::view_id>("viewId"),
    field<&Self::view_generation>("viewGeneration"));

BRV_DEFINE_RECORD(EnsureModelViewResponse,
    field<&Self::table_id>("tableId"),
    field<&Self::view_id>("viewId"));

}  // namespace brv::records
