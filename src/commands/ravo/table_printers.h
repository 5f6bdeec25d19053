#pragma once

#include <vector>

#include "commands/ravo/ravo_table.h"
#include "error/result.h"
#include "output/output_mode.h"
#include "output/stdout_lock.h"
#include "records/ravo/optimization_context.h"
#include "records/ravo/table_list.h"
#include "records/ravo/table_plan.h"
#include "records/ravo/table_schema.h"
#include "records/ravo/view_mutation.h"

// The outputs of `brv ravo tables`, each in the three output modes.
namespace brv::commands::ravo {

// ID, name, title, physical name, status, row count estimate (empty when
// unknown), updated at.
Cells table_list_row(const records::TableSummary& table);
// JSON: one array ("Failed to serialize Ravo tables"); else a text table.
Status print_table_list(output::StdoutLock& out, const std::vector<records::TableSummary>& tables,
                        output::OutputMode mode);

Cells schema_column_row(const records::SchemaColumn& column);
Cells unique_constraint_row(const records::UniqueConstraint& constraint);
// JSON: the answer ("Failed to serialize Ravo schema"). Plain: the "table",
// "column", "option" and "unique_constraint" lines. Table: the labelled
// table lines, the columns table, then the constraints table when there is
// a constraint.
Status print_table_schema(output::StdoutLock& out, const records::TableSchemaResponse& schema,
                          output::OutputMode mode);

// JSON ("Failed to serialize the model view"); plain: the view ID; table:
// "Model view  <view>" and "Table       <table>".
Status print_model_view(output::StdoutLock& out, const records::EnsureModelViewResponse& view,
                        output::OutputMode mode);

// One side of a column change: empty when absent, else "<name> — <title>
// (<type>, read-only|read-write[, related collection: <id>])".
std::string column_change_cell(const std::optional<records::DesiredColumn>& column);
// JSON ("Failed to serialize Ravo table plan"); plain: action, destructive
// and plan fingerprint on one tab-separated line; table: the labelled lines,
// then "Changes              none" or the sections with content.
Status print_table_plan(output::StdoutLock& out, const records::TablePlanResponse& plan, output::OutputMode mode);

// "<title>[ ASC|DESC][ NULLS FIRST|LAST]".
std::string index_column_text(const records::TableIndexColumn& column);
// "a=2,b=1" in ascending byte order of the names; empty for an empty map.
std::string join_count_map(const std::map<std::string, std::uint64_t>& counts);
Cells optimization_column_row(const records::OptimizationColumn& column);
Cells table_index_row(const records::TableIndex& index);
Cells column_usage_row(const records::OptimizationColumnUsage& usage);
// JSON ("Failed to serialize Ravo optimization context"); plain: the
// columns only; table: columns, indexes, view usage when there is some, and
// the count line.
Status print_table_optimization_context(output::StdoutLock& out,
                                        const records::TableOptimizationContextResponse& context,
                                        output::OutputMode mode);

}  // namespace brv::commands::ravo
