/*
 * Maps the three counts of an applyRows answer to their same-named JSON keys.
 */
#include "records/ravo/row_apply.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(ApplyRowsResponse,
    field<&Self::accepted>("accepted"),
    field<&Self::upserted>("upserted"),
    field<&Self::deleted>("deleted"));

}  // namespace brv::records
