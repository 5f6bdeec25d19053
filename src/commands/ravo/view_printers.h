#pragma once

#include <string>
#include <vector>

#include "commands/context.h"
#include "commands/ravo/ravo_table.h"
#include "error/result.h"
#include "output/output_mode.h"
#include "output/stdout_lock.h"
#include "records/ravo/view.h"
#include "records/ravo/view_join.h"
#include "records/ravo/view_mutation.h"

// The outputs of `brv ravo views`, each in the three output modes.
namespace brv::commands::ravo {

// "query,sql", "query", "sql" or "none".
std::string view_addressable_text(const records::ViewSummary& view);

// ID, name, title (empty when absent), role, generation, addressable, updated.
Cells view_list_row(const records::ViewSummary& view);
// JSON: the bare array ("Failed to serialize Ravo views"); else a text table.
Status print_view_list(output::StdoutLock& out, const std::vector<records::ViewSummary>& views,
                       output::OutputMode mode);

// ID, name, physical name, type, source, mutability, related collection.
Cells view_column_row(const records::ViewSchemaColumn& column);
// JSON: the answer ("Failed to serialize Ravo view"). Table: eight labelled
// lines, the columns table when there are columns, then "Query" and the
// query as pretty JSON. Plain: the "view", "column" and "query" lines.
Status print_view_definition(output::StdoutLock& out, const records::ViewGetResponse& response,
                             output::OutputMode mode);

// The projected IDs of a join (column ID, else property ID), comma-joined.
std::string join_projected_ids(const records::SavedViewJoin& join);
// ID, source type, target, left key, right key, projected IDs.
Cells view_join_row(const records::SavedViewJoin& join);
// JSON: the whole answer ("Failed to serialize Ravo joins"). Table without
// joins: "No saved joins found for this view." on standard error.
Status print_view_joins(Context& ctx, const records::ViewJoinsResponse& response, output::OutputMode mode);

// Table: the success line "View property <label>: <columnId>"; JSON: the
// answer; plain: the column ID.
Status print_view_property_mutation(Context& ctx, const records::ViewColumnMutationResponse& response,
                                    output::OutputMode mode, std::string_view label);
// Table: the success line "View join <label>: <joinId>"; JSON: the answer;
// plain: the join ID.
Status print_view_join_mutation(Context& ctx, const records::ViewJoinMutationResponse& response,
                                output::OutputMode mode, std::string_view label);
// Table: a success line; plain: "detached\t<collectionId>" or
// "alreadyDetached"; JSON: the tagged answer.
Status print_view_detach_result(Context& ctx, const records::ViewDataSourceDetachResponse& response,
                                output::OutputMode mode);

}  // namespace brv::commands::ravo
