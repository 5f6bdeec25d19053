/*
 * Renders the Ravo table command responses to a stdout lock held by the caller, in JSON, plain or
 * table mode. Each print function returns the JSON serialization first in JSON mode. Otherwise it
 * builds tab-separated plain lines, or a labelled header followed by text tables made with
 * print_ravo_table. Row builders turn one record into Cells whose order must match the headers
 * their print function passes. Output is written in several pieces through BRV_TRY_STATUS, so a
 * failed write stops the rest but leaves earlier text on stdout.
 */
#include "commands/ravo/table_printers.h"

#include <string>

#include "output/json_print.h"
#include "records/record_fwd.h"

namespace brv::commands::ravo {

namespace {

using output::OutputMode;
using records::to_text;

// Each label width is two more than its longest label: "Physical name" is 13 characters within 15,
// "Current fingerprint" is 19 within 21, and "Model view" is 10 within 12.
constexpr std::size_t kSchemaLabelWidth = 15;
constexpr std::size_t kPlanLabelWidth = 21;
constexpr std::size_t kModelViewLabelWidth = 12;
constexpr std::string_view kDash = " \xE2\x80\x94 ";  // " — "

// Any value other than ReadWrite reads as read-only, so this word never distinguishes other
// enumerators.
std::string mutability_word(records::ColumnMutability mutability) {
  return mutability == records::ColumnMutability::ReadWrite ? "read-write" : "read-only";
}

// The separator goes only between parts, so an empty vector gives an empty string, a single part
// comes back unchanged, and {"a","b"} with "," gives "a,b".
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

// Only ASCII a to z are changed, so bytes of multibyte UTF-8 characters pass through untouched; it
// upper-cases the sort direction and nulls position text of index columns.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Callers wrap free-text fields in plain_cell, but literal record kinds and enum text go in as
// they are.
std::string plain_line(const std::vector<std::string>& fields) { return joined(fields, "\t") + "\n"; }

// An absent side gives an empty cell, for example the current side of an added option; otherwise
// name and title are joined by the dash, as in "high — High".
std::string option_side(const std::optional<records::CreateSelectOption>& option) {
  if (!option) return "";
  return option->name + std::string(kDash) + option->title;
}

}  // namespace

// ---- list ------------------------------------------------------------------

Cells table_list_row(const records::TableSummary& table) {
  // The seven cells must stay in the order of the seven headers in print_table_list.
  return {table.id,
          table.name,
          table.title,
          table.physical_name,
          std::string(to_text(table.status)),
          table.row_count_estimate ? std::to_string(*table.row_count_estimate) : "",
          table.updated_at};
}

Status print_table_list(output::StdoutLock& out, const std::vector<records::TableSummary>& tables,
                        OutputMode mode) {
  // JSON mode returns here, so the loop below serves both plain and table modes, and mode is
  // passed on so print_ravo_table picks the format.
  if (mode == OutputMode::Json) return output::write_json_record(out, tables, "Failed to serialize Ravo tables");
  std::vector<Cells> rows;
  rows.reserve(tables.size());
  for (const records::TableSummary& table : tables) rows.push_back(table_list_row(table));
  return print_ravo_table(out, {"ID", "NAME", "TITLE", "PHYSICAL NAME", "STATUS", "ROWS", "UPDATED"}, rows, mode);
}

// ---- get -------------------------------------------------------------------

Cells schema_column_row(const records::SchemaColumn& column) {
  // The eight cells follow the eight headers in print_table_schema; a column with no related
  // collection gets an empty last cell.
  return {column.id,
          column.name,
          column.title,
          column.physical_name,
          std::string(to_text(column.type)),
          mutability_word(column.mutability),
          std::string(to_text(column.status)),
          column.config.id.value_or("")};
}

Cells unique_constraint_row(const records::UniqueConstraint& constraint) {
  // Column IDs are joined by commas with no spaces.
  return {constraint.id, std::string(to_text(constraint.status)), joined(constraint.column_ids, ",")};
}

namespace {

// Each line starts with its record kind so one stream can mix them. Option lines follow their
// column's line and repeat the column ID as the second field to tie them back. Unlike the table
// view, column lines put status before mutability and spell mutability with to_text instead of
// mutability_word.
std::string schema_plain_lines(const records::TableSchemaResponse& schema) {
  const records::SchemaTable& table = schema.table;
  std::string text = plain_line({"table", plain_cell(table.id), plain_cell(table.name), plain_cell(table.title),
                                 plain_cell(table.physical_name), std::string(to_text(table.status))});
  for (const records::SchemaColumn& column : schema.columns) {
    text += plain_line({"column", plain_cell(column.id), plain_cell(column.name), plain_cell(column.title),
                        plain_cell(column.physical_name), std::string(to_text(column.type)),
                        std::string(to_text(column.status)), std::string(to_text(column.mutability)),
                        plain_cell(column.config.id.value_or(""))});
    for (const records::SelectOption& option : column.select_options) {
      text += plain_line({"option", plain_cell(column.id), plain_cell(option.id), plain_cell(option.name),
                          plain_cell(option.title), plain_cell(option.color)});
    }
  }
  for (const records::UniqueConstraint& constraint : schema.unique_constraints) {
    // The constraint's column IDs are joined first and then passed through plain_cell as a single
    // field.
    text += plain_line({"unique_constraint", plain_cell(constraint.id), std::string(to_text(constraint.status)),
                        plain_cell(joined(constraint.column_ids, ","))});
  }
  return text;
}

}  // namespace

Status print_table_schema(output::StdoutLock& out, const records::TableSchemaResponse& schema, OutputMode mode) {
  if (mode == OutputMode::Json) return output::write_json_record(out, schema, "Failed to serialize Ravo schema");
  // Plain mode builds the whole text and writes it once, without print_ravo_table.
  if (mode == OutputMode::Plain) return write_text(out, schema_plain_lines(schema));
  const records::SchemaTable& table = schema.table;
  std::string head = labelled_line("ID", kSchemaLabelWidth, table.id);
  head += labelled_line("Name", kSchemaLabelWidth, table.name);
  head += labelled_line("Title", kSchemaLabelWidth, table.title);
  head += labelled_line("Physical name", kSchemaLabelWidth, table.physical_name);
  head += labelled_line("Status", kSchemaLabelWidth, to_text(table.status));
  // A blank line separates the labelled head from the columns table.
  head += "\n";
  BRV_TRY_STATUS(write_text(out, head));
  std::vector<Cells> columns;
  for (const records::SchemaColumn& column : schema.columns) columns.push_back(schema_column_row(column));
  // JSON and plain returned earlier, so mode here is always Table.
  BRV_TRY_STATUS(print_ravo_table(
      out, {"COLUMN ID", "NAME", "TITLE", "PHYSICAL", "TYPE", "MUTABILITY", "STATUS", "RELATED COLLECTION"}, columns,
      mode));
  // With no constraints the output ends after the columns table, with no trailing blank line and
  // no empty constraints table.
  if (schema.unique_constraints.empty()) return {};
  BRV_TRY_STATUS(write_text(out, "\n"));
  std::vector<Cells> constraints;
  for (const records::UniqueConstraint& constraint : schema.unique_constraints) {
    constraints.push_back(unique_constraint_row(constraint));
  }
  return print_ravo_table(out, {"CONSTRAINT ID", "STATUS", "COLUMN IDS"}, constraints, mode);
}

// ---- ensure-model-view -----------------------------------------------------

Status print_model_view(output::StdoutLock& out, const records::EnsureModelViewResponse& view, OutputMode mode) {
  if (mode == OutputMode::Json) return output::write_json_record(out, view, "Failed to serialize the model view");
  if (mode == OutputMode::Plain) return write_text(out, plain_cell(view.view_id) + "\n");
  return write_text(out, labelled_line("Model view", kModelViewLabelWidth, view.view_id) +
                             labelled_line("Table", kModelViewLabelWidth, view.table_id));
}

// ---- plan ------------------------------------------------------------------

std::string column_change_cell(const std::optional<records::DesiredColumn>& column) {
  // An absent side gives an empty cell, so an added or removed column shows only one filled side.
  if (!column) return "";
  std::string cell = column->name + std::string(kDash) + column->title + " (" + std::string(to_text(column->type)) +
                     ", " + mutability_word(column->mutability);
  // The related collection part is added only when config.id holds a value.
  if (column->config.id) cell += ", related collection: " + *column->config.id;
  cell += ")";
  return cell;
}

Status print_table_plan(output::StdoutLock& out, const records::TablePlanResponse& plan, OutputMode mode) {
  if (mode == OutputMode::Json) return output::write_json_record(out, plan, "Failed to serialize Ravo table plan");
  // Plain and table modes share this literal "true" or "false" text.
  const std::string destructive = plan.destructive ? "true" : "false";
  if (mode == OutputMode::Plain) {
    // The plain line has three fields: action, destructive and the plan fingerprint; the current
    // fingerprint is left out.
    return write_text(out, plain_line({plain_cell(plan.action), destructive, plain_cell(plan.plan_fingerprint)}));
  }
  std::string head = labelled_line("Action", kPlanLabelWidth, plan.action);
  head += labelled_line("Destructive", kPlanLabelWidth, destructive);
  head += labelled_line("Current fingerprint", kPlanLabelWidth, plan.current_fingerprint);
  head += labelled_line("Plan fingerprint", kPlanLabelWidth, plan.plan_fingerprint);
  // When every section would be empty, the head and a single "Changes none" line go out in one
  // write and nothing else follows.
  if (!plan.table_title_change && plan.changes.empty() && plan.select_option_changes.empty() &&
      plan.unique_constraint_changes.empty()) {
    return write_text(out, head + labelled_line("Changes", kPlanLabelWidth, "none"));
  }
  BRV_TRY_STATUS(write_text(out, head));
  // Each section is preceded by a blank line and its title. It is always rendered in table mode,
  // because JSON and plain returned earlier. The lambda captures out by reference.
  auto section = [&](std::string_view title, const std::vector<std::string>& headers,
                     const std::vector<Cells>& rows) -> Status {
    BRV_TRY_STATUS(write_text(out, "\n" + std::string(title) + "\n"));
    return print_ravo_table(out, headers, rows, OutputMode::Table);
  };
  // The if-initializer binds a reference to the optional, so change-> reads the title change only
  // when it is present.
  if (const auto& change = plan.table_title_change) {
    BRV_TRY_STATUS(section("Table title", {"CHANGE", "CURRENT", "DESIRED"},
                           {{change->action, change->current, change->desired}}));
  }
  if (!plan.changes.empty()) {
    std::vector<Cells> rows;
    for (const auto& change : plan.changes) {
      rows.push_back({change.action, column_change_cell(change.current), column_change_cell(change.desired)});
    }
    BRV_TRY_STATUS(section("Columns", {"CHANGE", "CURRENT", "DESIRED"}, rows));
  }
  if (!plan.select_option_changes.empty()) {
    std::vector<Cells> rows;
    for (const auto& change : plan.select_option_changes) {
      // The column name is kept as its own cell, so options of different columns stay apart.
      rows.push_back({change.action, change.column_name, option_side(change.current), option_side(change.desired)});
    }
    BRV_TRY_STATUS(section("Select options", {"CHANGE", "COLUMN", "CURRENT", "DESIRED"}, rows));
  }
  if (!plan.unique_constraint_changes.empty()) {
    std::vector<Cells> rows;
    // Constraint changes show only the action and the comma-joined column names, with no current
    // or desired side.
    for (const auto& change : plan.unique_constraint_changes) rows.push_back({change.action, joined(change.columns, ",")});
    BRV_TRY_STATUS(section("Unique constraints", {"CHANGE", "COLUMNS"}, rows));
  }
  // Sections print in a fixed order, title, columns, select options, unique constraints, and each
  // is skipped when empty.
  return {};
}

// ---- optimizations ---------------------------------------------------------

std::string index_column_text(const records::TableIndexColumn& column) {
  std::string text = column.title;
  // Direction and nulls position are appended only when present, so a column with neither shows
  // just its title.
  if (column.sort_direction) text += " " + upper(to_text(*column.sort_direction));
  if (column.nulls_position) text += " NULLS " + upper(to_text(*column.nulls_position));
  return text;
}

std::string join_count_map(const std::map<std::string, std::uint64_t>& counts) {
  std::vector<std::string> parts;
  for (const auto& [name, count] : counts) parts.push_back(name + "=" + std::to_string(count));
  return joined(parts, ",");
}

Cells optimization_column_row(const records::OptimizationColumn& column) {
  std::vector<std::string> types;
  // Compatible index types keep the order the response lists them in.
  for (records::IndexType type : column.compatible_index_types) types.emplace_back(to_text(type));
  return {column.id, column.title, std::string(to_text(column.type)), joined(types, ",")};
}

Cells table_index_row(const records::TableIndex& index) {
  std::vector<std::string> columns;
  for (const auto& column : index.columns) columns.push_back(index_column_text(column));
  // Index columns are joined with a comma and a space, unlike the bare commas used elsewhere,
  // because each entry may hold spaces of its own.
  return {index.id,
          joined(columns, ", "),
          std::string(to_text(index.index_type)),
          index.summary_status,
          std::string(to_text(index.physical_state)),
          index.error_code.value_or(""),
          index.updated_at};
}

Cells column_usage_row(const records::OptimizationColumnUsage& usage) {
  // The views cell holds only the number of view IDs, not the IDs themselves.
  return {usage.column_id, join_count_map(usage.filters), join_count_map(usage.sorts),
          std::to_string(usage.view_ids.size())};
}

Status print_table_optimization_context(output::StdoutLock& out,
                                        const records::TableOptimizationContextResponse& context, OutputMode mode) {
  if (mode == OutputMode::Json) {
    return output::write_json_record(out, context, "Failed to serialize Ravo optimization context");
  }
  std::vector<Cells> columns;
  for (const auto& column : context.columns) columns.push_back(optimization_column_row(column));
  const std::vector<std::string> column_headers{"COLUMN ID", "TITLE", "TYPE", "COMPATIBLE INDEX TYPES"};
  BRV_TRY_STATUS(print_ravo_table(out, column_headers, columns, mode));
  // Plain mode returns before any separator, so plain output is exactly the columns rows.
  if (mode == OutputMode::Plain) return {};
  BRV_TRY_STATUS(write_text(out, "\n"));
  std::vector<Cells> indexes;
  for (const auto& index : context.indexes) indexes.push_back(table_index_row(index));
  BRV_TRY_STATUS(
      print_ravo_table(out, {"ID", "COLUMNS", "TYPE", "STATUS", "PHYSICAL", "ERROR", "UPDATED"}, indexes, mode));
  // The indexes table prints even when there are no indexes, but the view usage section is skipped
  // when there is no usage.
  if (!context.column_usage.empty()) {
    BRV_TRY_STATUS(write_text(out, "\nView usage:\n"));
    std::vector<Cells> usage;
    for (const auto& entry : context.column_usage) usage.push_back(column_usage_row(entry));
    BRV_TRY_STATUS(print_ravo_table(out, {"COLUMN ID", "FILTERS", "SORTS", "VIEWS"}, usage, mode));
  }
  // The views count comes from context.views, not from column usage, so it can differ from the
  // views counted per column; zero indexes, four columns and two views read "0 indexes, 4 columns,
  // 2 views."
  return write_text(out, "\n" + std::to_string(context.indexes.size()) + " indexes, " +
                             std::to_string(context.columns.size()) + " columns, " +
                             std::to_string(context.views.size()) + " views.\n");
}

}  // namespace brv::commands::ravo
