/*
 * Runs the `brv ravo columns` subcommands against the Ravo service. Each public run opens a
 * signed-in session and passes the client to the run_column overload that matches the argument
 * type. Create, update and delete each build one column operation and send it through mutate,
 * which adds the unknown-outcome hint to transport and 5xx failures. They then print the returned
 * column in the chosen output mode. Optimize and unoptimize go on to column_optimization. Only
 * create checks its input before sign-in, and after it succeeds it records the related collection
 * for shell completion.
 */
#include "commands/ravo/columns.h"

#include <set>
#include <string>

#include "api/ravo_call.h"
#include "commands/ravo/column_optimization.h"
#include "completions/caches.h"
#include "commands/ravo/ravo_confirm.h"
#include "commands/ravo/ravo_session.h"
#include "commands/ravo/ravo_table.h"
#include "ids/id_text.h"
#include "output/json_print.h"

namespace brv::commands::ravo {

namespace api = brv::api;
using output::OutputMode;

namespace {

bool is_relation_arg(shared::ColumnTypeArg type) {
  return type == shared::ColumnTypeArg::Relation || type == shared::ColumnTypeArg::ArrayRelation;
}

bool is_select(shared::ColumnTypeArg type) {
  return type == shared::ColumnTypeArg::Select || type == shared::ColumnTypeArg::MultiSelect;
}

std::string trimmed(std::string_view text) { return std::string(ids::trim_white_space(text)); }

}  // namespace

// Order matters for exit codes: the two relation checks come first as usage errors, then the name,
// title and option checks as API errors. A name or title of only white space, such as "  ", trims
// to empty and is refused.
Status validate_column_create_args(const CreateColumnArgs& args) {
  const bool relation = is_relation_arg(args.column_type);
  if (relation && !args.related_collection_id) return error::usage_error("Relation columns require --related-collection-id.");
  if (!relation && args.related_collection_id) {
    return error::usage_error("--related-collection-id requires --type relation or --type array-relation.");
  }
  if (trimmed(args.name).empty()) return error::api_error("Column name cannot be empty.");
  if (trimmed(args.title).empty()) return error::api_error("Column title cannot be empty.");
  if (!args.options.empty() && !is_select(args.column_type)) {
    return error::api_error("--option requires --type select or --type multi-select.");
  }
  // Duplicates are found by exact name after the parser has trimmed it, so options a=A and a=B are
  // refused, while a and A both pass.
  std::set<std::string> names;
  for (const SelectOption& option : args.options) {
    if (!names.insert(option.name).second) return error::api_error("Select option names must be unique.");
  }
  return {};
}

CliError add_outcome_hint(CliError error, std::string_view table_id) {
  const bool transport = error.is(CliError::Kind::Network);
  // A status of 503 gets the hint, while 404, or an API error that carries no status, passes
  // through unchanged.
  const bool server = error.is(CliError::Kind::Api) && error.status() && *error.status() >= 500 &&
                      *error.status() <= 599;
  if (!transport && !server) return error;
  return std::move(error).with_hint("The outcome is unknown. Run `brv ravo tables get " + std::string(table_id) +
                                    "` before retrying.");
}

namespace {

// The changed column: JSON or its ID in plain mode, else the success line.
Status print_column_mutation(Context& ctx, const records::MutationColumn& column, OutputMode mode,
                             std::string_view table_line) {
  // In table mode the prefix and the ID form one line, so "Column created: " and c1 give "Column
  // created: c1". Stdout is locked only for the JSON and plain writes below.
  if (mode == OutputMode::Table) {
    ctx.success(std::string(table_line) + column.id);
    return {};
  }
  output::StdoutLock out = ctx.lock_stdout();
  if (mode == OutputMode::Json) return output::write_json_record(out, column, "Failed to serialize Ravo column");
  return write_text(out, plain_cell(column.id) + "\n");
}

Result<records::MutationColumn> mutate(const api::ApiClient& client, api::ColumnMutation operation,
                                       std::string_view context, std::string_view table_id) {
  // Every column change goes through here, so a failed call carries the hint that names the table
  // to read back.
  Result<records::MutationColumn> column = api::ravo_mutate_column(client, std::move(operation), context);
  if (!column) return add_outcome_hint(std::move(column).error(), table_id);
  return column;
}

Status run_column(Context& ctx, const api::ApiClient& client, const CreateColumnArgs& args) {
  BRV_TRY_STATUS(validate_column_create_args(args));
  const OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
  records::AddColumnOperation add;
  add.table_id = args.table_id;
  add.name = trimmed(args.name);
  add.title = trimmed(args.title);
  // Both enum conversions go through int, so each argument enumeration must keep the same numeric
  // values as its records counterpart.
  add.column_type = static_cast<records::ColumnType>(static_cast<int>(args.column_type));
  // The relation target is set only when an ID was given, and validation has already tied that ID
  // to the relation types.
  if (args.related_collection_id) add.config = {records::EntityType::Collection, *args.related_collection_id};
  add.mutability = static_cast<records::ColumnMutability>(static_cast<int>(args.mutability));
  // Options keep their command-line order, and the third member of each is value-initialized.
  for (const SelectOption& option : args.options) add.select_options.push_back({option.name, option.title, {}});
  BRV_TRY(records::MutationColumn column,
          mutate(client, std::move(add), api::ravo_context::kAddColumn, args.table_id));
  return print_column_mutation(ctx, column, mode, "Column created: ");
}

Status run_column(Context& ctx, const api::ApiClient& client, const UpdateColumnArgs& args) {
  // The title is trimmed before the empty check, so a blank title fails without any call to the
  // service.
  std::string title = trimmed(args.title);
  if (title.empty()) return error::api_error("Column title cannot be empty.");
  const OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
  BRV_TRY(records::MutationColumn column,
          mutate(client, records::UpdateColumnTitleOperation{args.table_id, args.column_id, std::move(title)},
                 api::ravo_context::kUpdateColumnTitle, args.table_id));
  return print_column_mutation(ctx, column, mode, "Column title updated: ");
}

Status run_column(Context& ctx, const api::ApiClient& client, const DeleteColumnArgs& args) {
  const std::string question = "Delete column " + args.column_id + " from table " + args.table_id + "?";
  // Confirmation comes before the output mode is read and before any call, and --yes skips it.
  BRV_TRY(bool go_on, confirm_destructive(ctx, args.yes,
                                          {question, "column deletion", "Use --yes to skip the confirmation prompt."}));
  // A declined prompt ends in success and prints nothing.
  if (!go_on) return {};
  const OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
  BRV_TRY(records::MutationColumn column,
          mutate(client, records::RemoveColumnOperation{args.table_id, args.column_id},
                 api::ravo_context::kRemoveColumn, args.table_id));
  return print_column_mutation(ctx, column, mode, "Column deleted: ");
}

Status run_column(Context& ctx, const api::ApiClient& client, const OptimizeColumnArgs& args) {
  return run_optimize_column(ctx, client, args);
}

Status run_column(Context& ctx, const api::ApiClient& client, const UnoptimizeColumnArgs& args) {
  return run_unoptimize_column(ctx, client, args);
}

}  // namespace

// Validation runs here before the session opens, so bad arguments fail without sign-in; run_column
// repeats it on the same arguments.
Status run(Context& ctx, const CreateColumnArgs& args) {
  BRV_TRY_STATUS(validate_column_create_args(args));
  BRV_TRY(RavoSession session, open_ravo_session(ctx));
  BRV_TRY_STATUS(run_column(ctx, session.client, args));
  // The cache gains the related collection only after a successful create.
  if (args.related_collection_id) {
    // The session supplies the environment and workspace that key the cache entry.
    completions::cache_ravo_related_collection(ctx.env(), session.environment, session.workspace_id,
                                               *args.related_collection_id);
  }
  return {};
}

// Each remaining subcommand goes through run_on_ravo_client, and &run_column resolves to the
// overload that takes that subcommand's argument type.
Status run(Context& ctx, const UpdateColumnArgs& args) { return run_on_ravo_client(ctx, args, &run_column); }

Status run(Context& ctx, const DeleteColumnArgs& args) { return run_on_ravo_client(ctx, args, &run_column); }

Status run(Context& ctx, const OptimizeColumnArgs& args) { return run_on_ravo_client(ctx, args, &run_column); }

Status run(Context& ctx, const UnoptimizeColumnArgs& args) { return run_on_ravo_client(ctx, args, &run_column); }

}  // namespace brv::commands::ravo
