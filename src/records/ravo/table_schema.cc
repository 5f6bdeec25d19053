/*
 * Binds the schema records to their JSON member names. SchemaColumn and MutationColumn take one
 * field list through a local macro, so the two read and write the same members under the same
 * rules and differ only in the struct name their messages carry. The macro is undefined right
 * after its two uses so it cannot leak into other tables.
 */
#include "records/ravo/table_schema.h"

#include "records/field_table.h"

namespace brv::records {

// The status is read by its enum word, e.g. "archived" becomes SchemaObjectStatus::Archived.
BRV_DEFINE_RECORD(SchemaTable,
    field<&Self::id>("id"),
    field<&Self::name>("name"),
    field<&Self::title>("title"),
    field<&Self::physical_name>("physicalName"),
    field<&Self::status>("status"));

BRV_DEFINE_RECORD(SelectOption,
    field<&Self::id>("id"),
    field<&Self::name>("name"),
    field<&Self::title>("title"),
    field<&Self::color>("color"));

// The one column table, shared by SchemaColumn and MutationColumn.
#define BRV_RAVO_COLUMN_FIELDS                                                       \
  field<&Self::id>("id"),                                                            \
  field<&Self::name>("name"),                                                        \
  field<&Self::title>("title"),                                                      \
  field<&Self::physical_name>("physicalName"),                                       \
  field<&Self::type>("type"),                                                        \
  field<&Self::config>("config", Read::Default, Write::OmitWhenEmpty),               \
  field<&Self::mutability>("mutability"),                                            \
  field<&Self::status>("status"),                                                    \
  field<&Self::select_options>("selectOptions")

BRV_DEFINE_RECORD(SchemaColumn, BRV_RAVO_COLUMN_FIELDS);
// Inside this table &Self::id names SchemaColumn's inherited member, which C++ allows for a
// derived class, so the same macro text serves both records.
BRV_DEFINE_RECORD(MutationColumn, BRV_RAVO_COLUMN_FIELDS);

#undef BRV_RAVO_COLUMN_FIELDS

BRV_DEFINE_RECORD(UniqueConstraint,
    field<&Self::id>("id"),
    field<&Self::column_ids>("columnIds"),
    field<&Self::status>("status"));

BRV_DEFINE_RECORD(TableSchemaResponse,
    field<&Self::table>("table"),
    field<&Self::columns>("columns"),
    field<&Self::unique_constraints>("uniqueConstraints"));

}  // namespace brv::records
