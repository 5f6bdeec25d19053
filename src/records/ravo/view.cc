/*
 * Binds the view records to their JSON member names. Only a view column's "config" carries rules
 * of its own: it reads as its default when absent and is left out when empty, the same as a table
 * column's. The order listed fixes each record's array form.
 */
#include "records/ravo/view.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(ViewSummary,
    field<&Self::id>("id"),
    field<&Self::table_id>("tableId"),
    field<&Self::name>("name"),
    field<&Self::title>("title"),
    field<&Self::role>("role"),
    field<&Self::generation>("generation"),
    field<&Self::external_owner_id>("externalOwnerId"),
    field<&Self::query_addressable>("queryAddressable"),
    field<&Self::sql_addressable>("sqlAddressable"),
    field<&Self::updated_at>("updatedAt"));

BRV_DEFINE_RECORD(ViewListResponse,
    field<&Self::views>("views"));

BRV_DEFINE_RECORD(ViewSort,
    field<&Self::column_id>("columnId"),
    field<&Self::direction>("direction"));

// "filter" has member type nlohmann::json, so any well-formed JSON value is accepted there, nested
// to any shape.
BRV_DEFINE_RECORD(ViewQuery,
    field<&Self::filter>("filter"),
    field<&Self::sorts>("sorts"));

BRV_DEFINE_RECORD(ViewSchemaColumn,
    field<&Self::id>("id"),
    field<&Self::name>("name"),
    field<&Self::physical_name>("physicalName"),
    field<&Self::type>("type"),
    field<&Self::config>("config", Read::Default, Write::OmitWhenEmpty),
    field<&Self::source>("source"),
    field<&Self::mutability>("mutability"));

BRV_DEFINE_RECORD(ViewGetResponse,
    field<&Self::view>("view"),
    field<&Self::query>("query"),
    field<&Self::columns>("columns"));

}  // namespace brv::records
