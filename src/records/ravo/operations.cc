/*
 * Declares how each operation is read and written as JSON: one record table per operation, each
 * beginning with a fixed "type" tag, joined in the RavoOperation tagged enumeration, whose variant
 * tags pick the record when reading. Tag fields have no struct member and are skipped when read,
 * so a record's own tag text only shapes what is written. For a written operation to read back,
 * its two texts must stay equal. RavoCliRequest carries one operation under "operation".
 */
#include "records/ravo/operations.h"

#include "records/field_table.h"

namespace brv::records {

// Each operation's "type" tag comes first. Optional members and the members
// that may be empty are left out, never written as null.

BRV_DEFINE_RECORD(GetStatusOperation,
    tag("type", "getStatus"));
// With no cursor the member is left out; the optional's default rule, NullWhenAbsent, would
// instead write "cursor": null.
BRV_DEFINE_RECORD(ListTablesOperation,
    tag("type", "listTables"),
    field<&Self::cursor>("cursor", Write::OmitWhenAbsent));
BRV_DEFINE_RECORD(GetTableSchemaOperation,
    tag("type", "getTableSchema"),
    field<&Self::table_id>("tableId"));
BRV_DEFINE_RECORD(EnsureModelViewOperation,
    tag("type", "ensureModelView"),
    field<&Self::table_id>("tableId"));
BRV_DEFINE_RECORD(PlanTableOperation,
    tag("type", "planTable"),
    field<&Self::table>("table"));
// Both fingerprints are required and always written; their order here is the written order and the
// array form's order.
BRV_DEFINE_RECORD(ApplyTableOperation,
    tag("type", "applyTable"),
    field<&Self::table>("table"),
    field<&Self::expected_current_fingerprint>("expectedCurrentFingerprint"),
    field<&Self::plan_fingerprint>("planFingerprint"));
BRV_DEFINE_RECORD(ListViewsOperation,
    tag("type", "listViews"),
    field<&Self::table_id>("tableId"));
BRV_DEFINE_RECORD(GetViewOperation,
    tag("type", "getView"),
    field<&Self::view_id>("viewId"));
BRV_DEFINE_RECORD(DetachViewDataSourceOperation,
    tag("type", "detachViewDataSource"),
    field<&Self::view_id>("viewId"));
// config is left out when is_empty_value finds it empty; every other member here always appears.
BRV_DEFINE_RECORD(AddViewColumnOperation,
    tag("type", "addViewColumn"),
    field<&Self::view_id>("viewId"),
    field<&Self::expected_view_generation>("expectedViewGeneration"),
    field<&Self::name>("name"),
    field<&Self::column_type>("columnType"),
    field<&Self::config>("config", Write::OmitWhenEmpty));
// expectedViewGeneration follows columnId here but name comes after it in addViewColumn; each
// table's order is its own written and array order.
BRV_DEFINE_RECORD(RemoveViewColumnOperation,
    tag("type", "removeViewColumn"),
    field<&Self::view_id>("viewId"),
    field<&Self::column_id>("columnId"),
    field<&Self::expected_view_generation>("expectedViewGeneration"));
// Unlike config and selectOptions elsewhere, source has no write option, so it is written even
// when empty.
BRV_DEFINE_RECORD(AddViewJoinOperation,
    tag("type", "addViewJoin"),
    field<&Self::view_id>("viewId"),
    field<&Self::left_column_id>("leftColumnId"),
    field<&Self::expected_view_generation>("expectedViewGeneration"),
    field<&Self::source>("source"));
BRV_DEFINE_RECORD(GetViewJoinsOperation,
    tag("type", "getViewJoins"),
    field<&Self::view_id>("viewId"));
// The same members as addViewJoin, with joinId inserted after viewId.
BRV_DEFINE_RECORD(UpdateViewJoinOperation,
    tag("type", "updateViewJoin"),
    field<&Self::view_id>("viewId"),
    field<&Self::join_id>("joinId"),
    field<&Self::left_column_id>("leftColumnId"),
    field<&Self::expected_view_generation>("expectedViewGeneration"),
    field<&Self::source>("source"));
BRV_DEFINE_RECORD(RemoveViewJoinOperation,
    tag("type", "removeViewJoin"),
    field<&Self::view_id>("viewId"),
    field<&Self::join_id>("joinId"),
    field<&Self::expected_view_generation>("expectedViewGeneration"));
// Two members may drop out: with no config and no select options this writes only type, tableId,
// name, title, columnType and mutability.
BRV_DEFINE_RECORD(AddColumnOperation,
    tag("type", "addColumn"),
    field<&Self::table_id>("tableId"),
    field<&Self::name>("name"),
    field<&Self::title>("title"),
    field<&Self::column_type>("columnType"),
    field<&Self::config>("config", Write::OmitWhenEmpty),
    field<&Self::mutability>("mutability"),
    field<&Self::select_options>("selectOptions", Write::OmitWhenEmpty));
BRV_DEFINE_RECORD(UpdateColumnTitleOperation,
    tag("type", "updateColumnTitle"),
    field<&Self::table_id>("tableId"),
    field<&Self::column_id>("columnId"),
    field<&Self::title>("title"));
BRV_DEFINE_RECORD(RemoveColumnOperation,
    tag("type", "removeColumn"),
    field<&Self::table_id>("tableId"),
    field<&Self::column_id>("columnId"));
BRV_DEFINE_RECORD(QueryRowsOperation,
    tag("type", "queryRows"),
    field<&Self::table_id>("tableId"),
    field<&Self::request>("request"));
BRV_DEFINE_RECORD(QueryViewRowsOperation,
    tag("type", "queryViewRows"),
    field<&Self::view_id>("viewId"),
    field<&Self::request>("request"));
// operations has no write option, so it is written even when empty.
BRV_DEFINE_RECORD(ApplyRowsOperation,
    tag("type", "applyRows"),
    field<&Self::table_id>("tableId"),
    field<&Self::operations>("operations"));
// The three optimization operations share tableId and columnId and differ only in their tag.
BRV_DEFINE_RECORD(GetColumnOptimizationOperation,
    tag("type", "getColumnOptimization"),
    field<&Self::table_id>("tableId"),
    field<&Self::column_id>("columnId"));
BRV_DEFINE_RECORD(OptimizeColumnOperation,
    tag("type", "optimizeColumn"),
    field<&Self::table_id>("tableId"),
    field<&Self::column_id>("columnId"));
BRV_DEFINE_RECORD(UnoptimizeColumnOperation,
    tag("type", "unoptimizeColumn"),
    field<&Self::table_id>("tableId"),
    field<&Self::column_id>("columnId"));
BRV_DEFINE_RECORD(GetTableOptimizationContextOperation,
    tag("type", "getTableOptimizationContext"),
    field<&Self::table_id>("tableId"));

// The entries must follow the std::variant's alternatives one for one: the static_assert checks
// only the count, while index and emplace work by position, so a swapped pair would read one tag
// into the other's record. Each tag value here equals the tag text of its record above.
BRV_DEFINE_TAGGED(RavoOperation, "RavoOperation", "type",
    {"getStatus", "GetStatus", &detail::record_of<GetStatusOperation>},
    {"listTables", "ListTables", &detail::record_of<ListTablesOperation>},
    {"getTableSchema", "GetTableSchema", &detail::record_of<GetTableSchemaOperation>},
    {"ensureModelView", "EnsureModelView", &detail::record_of<EnsureModelViewOperation>},
    {"planTable", "PlanTable", &detail::record_of<PlanTableOperation>},
    {"applyTable", "ApplyTable", &detail::record_of<ApplyTableOperation>},
    {"listViews", "ListViews", &detail::record_of<ListViewsOperation>},
    {"getView", "GetView", &detail::record_of<GetViewOperation>},
    {"detachViewDataSource", "DetachViewDataSource", &detail::record_of<DetachViewDataSourceOperation>},
    {"addViewColumn", "AddViewColumn", &detail::record_of<AddViewColumnOperation>},
    {"removeViewColumn", "RemoveViewColumn", &detail::record_of<RemoveViewColumnOperation>},
    {"addViewJoin", "AddViewJoin", &detail::record_of<AddViewJoinOperation>},
    {"getViewJoins", "GetViewJoins", &detail::record_of<GetViewJoinsOperation>},
    {"updateViewJoin", "UpdateViewJoin", &detail::record_of<UpdateViewJoinOperation>},
    {"removeViewJoin", "RemoveViewJoin", &detail::record_of<RemoveViewJoinOperation>},
    {"addColumn", "AddColumn", &detail::record_of<AddColumnOperation>},
    {"updateColumnTitle", "UpdateColumnTitle", &detail::record_of<UpdateColumnTitleOperation>},
    {"removeColumn", "RemoveColumn", &detail::record_of<RemoveColumnOperation>},
    {"queryRows", "QueryRows", &detail::record_of<QueryRowsOperation>},
    {"queryViewRows", "QueryViewRows", &detail::record_of<QueryViewRowsOperation>},
    {"applyRows", "ApplyRows", &detail::record_of<ApplyRowsOperation>},
    {"getColumnOptimization", "GetColumnOptimization", &detail::record_of<GetColumnOptimizationOperation>},
    {"optimizeColumn", "OptimizeColumn", &detail::record_of<OptimizeColumnOperation>},
    {"unoptimizeColumn", "UnoptimizeColumn", &detail::record_of<UnoptimizeColumnOperation>},
    {"getTableOptimizationContext", "GetTableOptimizationContext",
     &detail::record_of<GetTableOptimizationContextOperation>});

// The operation is required, so a request without an "operation" member fails to read.
BRV_DEFINE_RECORD(RavoCliRequest,
    field<&Self::operation>("operation"));

}  // namespace brv::records
