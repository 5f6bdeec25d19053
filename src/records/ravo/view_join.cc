/*
 * Binds the saved-join records to their JSON member names. A join's source goes through its own
 * tagged table, whose tag is picked out before the rest of the source is read.
 */
#include "records/ravo/view_join.h"

#include "records/field_table.h"

namespace brv::records {

// Write::OmitWhenAbsent drops an empty optional ID from the output instead of writing null.
BRV_DEFINE_RECORD(SavedJoinColumn,
    field<&Self::id>("id"),
    field<&Self::column_id>("columnId", Write::OmitWhenAbsent),
    field<&Self::property_id>("propertyId", Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(SavedViewJoin,
    field<&Self::id>("id"),
    field<&Self::left_column_id>("leftColumnId"),
    field<&Self::join_type>("joinType"),
    field<&Self::source>("source"),
    field<&Self::columns>("columns"));

BRV_DEFINE_RECORD(ViewJoinsResponse,
    field<&Self::view>("view"),
    field<&Self::joins>("joins"));

BRV_DEFINE_RECORD(ViewJoinMutationResponse,
    field<&Self::join_id>("joinId"),
    field<&Self::source_type>("sourceType"),
    field<&Self::view_id>("viewId"),
    field<&Self::view_generation>("viewGeneration"));

}  // namespace brv::records
