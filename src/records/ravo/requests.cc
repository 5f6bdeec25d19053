/*
 * Gives the JSON keys of the request records nested in Ravo operations, and the table that writes
 * a JoinSourceSpec under a "type" key.
 */
#include "records/ravo/requests.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(RowQueryRequest,
    field<&Self::query>("query", Write::OmitWhenAbsent),
    field<&Self::columns>("columns", Read::Default, Write::OmitWhenEmpty),
    field<&Self::limit>("limit", Write::OmitWhenAbsent),
    field<&Self::cursor>("cursor", Write::OmitWhenAbsent),
    field<&Self::offset>("offset", Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(RowOperation,
    field<&Self::type>("type"),
    field<&Self::key>("key"),
    field<&Self::values>("values"));

// The tag entries come first: a written variant starts with its "type".
BRV_DEFINE_RECORD(JoinSourceSpecRavo,
    tag("type", "ravo"),
    field<&Self::table_id>("tableId"),
    field<&Self::right_column_id>("rightColumnId"),
    field<&Self::selected_column_ids>("selectedColumnIds"));
BRV_DEFINE_RECORD(JoinSourceSpecCollection,
    tag("type", "collection"),
    field<&Self::collection_id>("collectionId"),
    field<&Self::right_property_id>("rightPropertyId"),
    field<&Self::selected_property_ids>("selectedPropertyIds"));
// Each entry pairs a "type" value with its alternative's field table. That same value also appears
// in the record's own tag() entry, so the two must be kept equal.
BRV_DEFINE_TAGGED(JoinSourceSpec, "JoinSourceSpec", "type",
    {"ravo", "Ravo", &detail::record_of<JoinSourceSpecRavo>},
    {"collection", "Collection", &detail::record_of<JoinSourceSpecCollection>});

}  // namespace brv::records
