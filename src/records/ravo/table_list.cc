/*
 * Binds the two table-list records to their JSON member names. The order listed is also each
 * record's element order in its array form, so reordering changes how array input is read.
 */
#include "records/ravo/table_list.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(TableSummary,
    field<&Self::id>("id"),
    field<&Self::name>("name"),
    field<&Self::title>("title"),
    field<&Self::physical_name>("physicalName"),
    field<&Self::description>("description"),
    field<&Self::status>("status"),
    field<&Self::row_count_estimate>("rowCountEstimate"),
    field<&Self::updated_at>("updatedAt"));

BRV_DEFINE_RECORD(TableListResponse,
    field<&Self::tables>("tables"),
    field<&Self::next_cursor>("nextCursor"),
    field<&Self::has_more>("hasMore"));

}  // namespace brv::records
