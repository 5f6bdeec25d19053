/*
 * Gives the JSON keys of table indexes and column optimisations. TableIndex nests
 * TableIndexColumn, and ColumnOptimization nests ColumnOptimizationIndex. Exactly the optional
 * members carry Write::OmitWhenAbsent.
 */
#include "records/ravo/table_index.h"

#include "records/field_table.h"

namespace brv::records {

// A column with no sort direction and no nulls position writes only id, name, title, type and
// target.
BRV_DEFINE_RECORD(TableIndexColumn,
    field<&Self::id>("id"),
    field<&Self::name>("name"),
    field<&Self::title>("title"),
    field<&Self::type>("type"),
    field<&Self::target>("target"),
    field<&Self::sort_direction>("sortDirection", Write::OmitWhenAbsent),
    field<&Self::nulls_position>("nullsPosition", Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(TableIndex,
    field<&Self::id>("id"),
    field<&Self::table_id>("tableId"),
    field<&Self::columns>("columns"),
    field<&Self::name>("name"),
    field<&Self::index_type>("indexType"),
    field<&Self::access_method>("accessMethod"),
    field<&Self::status>("status"),
    field<&Self::summary_status>("summaryStatus"),
    field<&Self::generation>("generation"),
    field<&Self::physical_state>("physicalState"),
    field<&Self::error_code>("errorCode", Write::OmitWhenAbsent),
    field<&Self::created_at>("createdAt"),
    field<&Self::updated_at>("updatedAt"));

// When `id` is absent, the entry writes no "id" key at all, rather than writing null.
BRV_DEFINE_RECORD(ColumnOptimizationIndex,
    field<&Self::id>("id", Write::OmitWhenAbsent),
    field<&Self::name>("name"),
    field<&Self::access_method>("accessMethod"),
    field<&Self::target>("target"),
    field<&Self::status>("status"));

// `ready` is read as its own boolean and is not derived from the statuses in indexes.
BRV_DEFINE_RECORD(ColumnOptimization,
    field<&Self::table_id>("tableId"),
    field<&Self::column_id>("columnId"),
    field<&Self::ready>("ready"),
    field<&Self::indexes>("indexes"));

}  // namespace brv::records
