/*
 * Renders the answers of the Ravo view commands in the three output modes. JSON writes the whole
 * record through write_json_record, and plain writes tab-separated lines with free-text fields
 * passed through plain_cell. Table mode uses labelled lines and print_ravo_table. The list and get
 * printers write to a StdoutLock they are given. The joins, mutation and detach printers take the
 * Context and lock standard output only when they print to it. Each row builder returns its cells
 * in the order of the header list passed with them.
 */
#include "commands/ravo/view_printers.h"

#include <string>

#include "json/text_writer.h"
#include "output/json_print.h"
#include "records/record_fwd.h"
#include "records/record_writer.h"

namespace brv::commands::ravo {

namespace {

using output::OutputMode;
using records::to_text;

// Label width for every labelled_line call of the table view of `get`, so the eight head lines
// share one label column.
constexpr std::size_t kViewLabelWidth = 19;
// Context shared by query serialization failures and the failure to write the query text.
constexpr std::string_view kQueryContext = "Failed to serialize Ravo view query";

// Joins the fields with tabs and ends with a newline. Empty fields keep their place, e.g. {"a",
// "", "c"} gives "a\t\tc\n", and an empty vector gives just "\n".
std::string view_plain_line(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += '\t';
    line += fields[i];
  }
  return line + "\n";
}

// Gives an empty string when the column config has no ID, so the related-collection cell is blank.
std::string config_id(const records::ColumnConfig& config) { return config.id.value_or(""); }

}  // namespace

std::string view_addressable_text(const records::ViewSummary& view) {
  // Both flags set gives "query,sql"; neither gives "none".
  if (view.query_addressable && view.sql_addressable) return "query,sql";
  if (view.query_addressable) return "query";
  if (view.sql_addressable) return "sql";
  return "none";
}

// ---- list ------------------------------------------------------------------

Cells view_list_row(const records::ViewSummary& view) {
  // Seven cells in the order of the list header in print_view_list. An absent title becomes an
  // empty cell.
  return {view.id,
          view.name,
          view.title.value_or(""),
          std::string(to_text(view.role)),
          std::to_string(view.generation),
          view_addressable_text(view),
          view.updated_at};
}

Status print_view_list(output::StdoutLock& out, const std::vector<records::ViewSummary>& views, OutputMode mode) {
  // JSON is the bare array, even when empty. The empty-list message for table mode is written by
  // the caller, ViewCalls, before this is reached.
  if (mode == OutputMode::Json) return output::write_json_record(out, views, "Failed to serialize Ravo views");
  std::vector<Cells> rows;
  rows.reserve(views.size());
  for (const records::ViewSummary& view : views) rows.push_back(view_list_row(view));
  // The mode is passed on, so print_ravo_table serves both table and plain output of the rows.
  return print_ravo_table(out, {"ID", "NAME", "TITLE", "ROLE", "GENERATION", "ADDRESSABLE", "UPDATED"}, rows, mode);
}

// ---- get -------------------------------------------------------------------

Cells view_column_row(const records::ViewSchemaColumn& column) {
  // Seven cells matching the COLUMN ID header list. The related collection is the column config's
  // ID.
  return {column.id,
          column.name,
          column.physical_name.value_or(""),
          std::string(to_text(column.type)),
          std::string(to_text(column.source)),
          std::string(to_text(column.mutability)),
          config_id(column.config)};
}

namespace {

Status print_view_table(output::StdoutLock& out, const records::ViewGetResponse& response) {
  const records::ViewSummary& view = response.view;
  std::string head;
  // The head is built in one string and written once. A write failure there is returned as is,
  // unlike the query write below.
  head += labelled_line("ID", kViewLabelWidth, view.id);
  head += labelled_line("Table ID", kViewLabelWidth, view.table_id);
  head += labelled_line("Name", kViewLabelWidth, view.name);
  // Table mode shows "(untitled)" where the list and plain outputs leave the title empty.
  head += labelled_line("Title", kViewLabelWidth, view.title.value_or("(untitled)"));
  head += labelled_line("Role", kViewLabelWidth, to_text(view.role));
  head += labelled_line("Generation", kViewLabelWidth, std::to_string(view.generation));
  head += labelled_line("Addressable", kViewLabelWidth, view_addressable_text(view));
  head += labelled_line("Updated", kViewLabelWidth, view.updated_at);
  BRV_TRY_STATUS(write_text(out, head));
  // A view without columns skips both the blank separator line and the columns table.
  if (!response.columns.empty()) {
    BRV_TRY_STATUS(write_text(out, "\n"));
    std::vector<Cells> rows;
    for (const records::ViewSchemaColumn& column : response.columns) rows.push_back(view_column_row(column));
    // The mode is always Table here, because this function serves only that mode.
    BRV_TRY_STATUS(print_ravo_table(
        out, {"COLUMN ID", "NAME", "PHYSICAL", "TYPE", "SOURCE", "MUTABILITY", "RELATED COLLECTION"}, rows,
        OutputMode::Table));
  }
  // Without a query, the output ends after the head or the columns table.
  if (!response.query) return {};
  Result<std::string> query = records::to_pretty(*response.query);
  if (!query) return records::serialize_error(std::string(kQueryContext), query.error());
  // The query text goes through json::escape_c1_controls only when standard output is a terminal;
  // otherwise it is written as serialized.
  if (out.terminal()) json::escape_c1_controls(*query);
  BRV_TRY_STATUS(write_text(out, "\nQuery\n"));
  Status written = write_text(out, *query + "\n");
  // A failure writing the query is wrapped with kQueryContext, the same as a serialization
  // failure.
  if (!written) return records::serialize_error(std::string(kQueryContext), written.error());
  return {};
}

Status print_view_plain(output::StdoutLock& out, const records::ViewGetResponse& response) {
  const records::ViewSummary& view = response.view;
  // The record opens with the literal "view" tag. Free-text fields go through plain_cell, while
  // role, generation and the addressable text are written as given.
  std::string text = view_plain_line({"view", plain_cell(view.id), plain_cell(view.table_id), plain_cell(view.name),
                                 plain_cell(view.title.value_or("")), std::string(to_text(view.role)),
                                 std::to_string(view.generation), view_addressable_text(view)});
  // One "column" line per column, in the answer's order.
  for (const records::ViewSchemaColumn& column : response.columns) {
    text += view_plain_line({"column", plain_cell(column.id), plain_cell(column.name),
                        plain_cell(column.physical_name.value_or("")), std::string(to_text(column.type)),
                        std::string(to_text(column.source)), std::string(to_text(column.mutability)),
                        plain_cell(config_id(column.config))});
  }
  if (response.query) {
    // Plain mode uses the compact serialization, while table mode uses the pretty one.
    Result<std::string> query = records::to_compact(*response.query);
    if (!query) return records::serialize_error(std::string(kQueryContext), query.error());
    text += "query\t" + *query + "\n";
  }
  // All lines are built before anything is written, so a failed query serialization writes nothing
  // at all.
  return write_text(out, text);
}

}  // namespace

Status print_view_definition(output::StdoutLock& out, const records::ViewGetResponse& response, OutputMode mode) {
  // Any mode other than Json and Plain falls through to the table layout.
  if (mode == OutputMode::Json) return output::write_json_record(out, response, "Failed to serialize Ravo view");
  if (mode == OutputMode::Plain) return print_view_plain(out, response);
  return print_view_table(out, response);
}

// ---- joins -----------------------------------------------------------------

std::string join_projected_ids(const records::SavedViewJoin& join) {
  std::string text;
  for (const records::SavedJoinColumn& column : join.columns) {
    // The column ID wins over the property ID, and entries with neither are skipped. E.g. {column
    // c1}, {property p2}, {none} gives "c1,p2".
    const std::optional<std::string>& id = column.column_id ? column.column_id : column.property_id;
    if (!id) continue;
    if (!text.empty()) text += ',';
    text += *id;
  }
  return text;
}

Cells view_join_row(const records::SavedViewJoin& join) {
  struct Side {
    std::string type, target, right_key;
  };
  const Side side = std::visit(
      [](const auto& source) -> Side {
        // Every source alternative other than SavedJoinSourceRavo takes the collection branch.
        if constexpr (std::is_same_v<std::decay_t<decltype(source)>, records::SavedJoinSourceRavo>) {
          return {"ravo", source.table_id, source.right_column_id};
        } else {
          return {"collection", source.collection_id, source.right_property_id};
        }
      },
      join.source);
  // Six cells matching the header list in print_view_joins.
  return {join.id, side.type, side.target, join.left_column_id, side.right_key, join_projected_ids(join)};
}

Status print_view_joins(Context& ctx, const records::ViewJoinsResponse& response, OutputMode mode) {
  // This runs before standard output is locked, so an empty answer in table mode writes only to
  // standard error, and the result of that write is ignored. JSON and plain still print, JSON the
  // whole answer with its empty list.
  if (mode == OutputMode::Table && response.joins.empty()) {
    (void)ctx.stderr_stream().stream().write("No saved joins found for this view.\n");
    return {};
  }
  output::StdoutLock out = ctx.lock_stdout();
  if (mode == OutputMode::Json) return output::write_json_record(out, response, "Failed to serialize Ravo joins");
  std::vector<Cells> rows;
  for (const records::SavedViewJoin& join : response.joins) rows.push_back(view_join_row(join));
  return print_ravo_table(out, {"ID", "SOURCE", "TARGET", "LEFT KEY", "RIGHT KEY", "PROPERTIES"}, rows, mode);
}

// ---- mutations -------------------------------------------------------------

Status print_view_property_mutation(Context& ctx, const records::ViewColumnMutationResponse& response,
                                    OutputMode mode, std::string_view label) {
  // Table mode reports through ctx.success and never locks standard output.
  if (mode == OutputMode::Table) {
    ctx.success("View property " + std::string(label) + ": " + response.column_id);
    return {};
  }
  output::StdoutLock out = ctx.lock_stdout();
  if (mode == OutputMode::Json) {
    return output::write_json_record(out, response, "Failed to serialize Ravo view property mutation");
  }
  // Plain output is the column ID alone on one line.
  return write_text(out, plain_cell(response.column_id) + "\n");
}

Status print_view_join_mutation(Context& ctx, const records::ViewJoinMutationResponse& response, OutputMode mode,
                                std::string_view label) {
  if (mode == OutputMode::Table) {
    ctx.success("View join " + std::string(label) + ": " + response.join_id);
    return {};
  }
  output::StdoutLock out = ctx.lock_stdout();
  if (mode == OutputMode::Json) {
    return output::write_json_record(out, response, "Failed to serialize Ravo view join mutation");
  }
  return write_text(out, plain_cell(response.join_id) + "\n");
}

Status print_view_detach_result(Context& ctx, const records::ViewDataSourceDetachResponse& response,
                                OutputMode mode) {
  // At most one of these pointers is set. In table mode, any answer that is not
  // ViewDataSourceDetached takes the already-detached branch.
  const auto* detached = std::get_if<records::ViewDataSourceDetached>(&response);
  const auto* already = std::get_if<records::ViewDataSourceAlreadyDetached>(&response);
  if (mode == OutputMode::Table) {
    if (detached) {
      ctx.success("View detached. Database data source " + detached->collection_id + " is now editable.");
    } else {
      ctx.success("View " + already->view_id + " is already detached.");
    }
    return {};
  }
  output::StdoutLock out = ctx.lock_stdout();
  if (mode == OutputMode::Json) {
    return output::write_json_record(out, response, "Failed to serialize Ravo view detach result");
  }
  // Plain output names the collection only for an actual detach.
  if (detached) return write_text(out, "detached\t" + plain_cell(detached->collection_id) + "\n");
  return write_text(out, "alreadyDetached\n");
}

}  // namespace brv::commands::ravo
