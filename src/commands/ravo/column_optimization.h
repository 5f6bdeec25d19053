#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "api/api_client.h"
#include "commands/context.h"
#include "commands/ravo/columns_args.h"
#include "commands/ravo/ravo_table.h"
#include "error/result.h"
#include "records/ravo/table_index.h"

// `brv ravo columns optimize` and `unoptimize`: a column's optimisation
// indexes, the wait until they are ready, and their table.
namespace brv::commands::ravo {

inline constexpr std::chrono::seconds kOptimizationPollInterval{1};

// What an index is good for, computed from its target and access method:
// "Sorting", "Membership filters", "Equality filters" (beside a sort-key
// index) or "Scalar filters and sorting".
std::string optimization_coverage(const records::ColumnOptimizationIndex& index, bool has_select_sort);
// Index ID (empty when unassigned), coverage, status.
Cells column_optimization_row(const records::ColumnOptimizationIndex& index, bool has_select_sort);
// JSON ("Failed to serialize column optimization"), else the table of indexes.
Status print_column_optimization(output::StdoutLock& out, const records::ColumnOptimization& optimization,
                                 output::OutputMode mode);

// Polls getColumnOptimization 1 s after the end of each check until the
// record is ready. An index whose status is "deleting", "drifted",
// "missing", "failed" or "paused" fails at once ("Column optimization is not
// progressing."). With a deadline, the wait is abandoned when it passes,
// its pause or request in flight included (each poll's HTTP time limit is
// the time left): "Timed out waiting for column optimization." with the
// hint naming `typed_table_id` and `typed_column_id`.
Result<records::ColumnOptimization> wait_for_column_optimization(
    const Context& ctx, const brv::api::ApiClient& client, records::ColumnOptimization current,
    std::optional<std::chrono::steady_clock::time_point> deadline, std::string_view typed_table_id,
    std::string_view typed_column_id);

Status run_optimize_column(Context& ctx, const brv::api::ApiClient& client, const OptimizeColumnArgs& args);
Status run_unoptimize_column(Context& ctx, const brv::api::ApiClient& client, const UnoptimizeColumnArgs& args);

}  // namespace brv::commands::ravo
