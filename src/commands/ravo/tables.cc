/*
 * Runs the `ravo tables` subcommands. Each one opens a Ravo session, makes its gateway calls and
 * passes the typed response to a printer from table_printers. Listing follows every page, then
 * refreshes the completion cache of table IDs. Getting a table refreshes the related-collection
 * cache. Plan and apply read and check the declaration file before any session is opened. Apply
 * re-plans, asks for confirmation only on a destructive plan, then sends the declaration with that
 * fresh plan's fingerprints.
 */
#include "commands/ravo/tables.h"

#include <set>
#include <string>

#include "api/ravo_call.h"
#include "completions/caches.h"
#include "commands/ravo/ravo_confirm.h"
#include "commands/ravo/table_declaration_file.h"
#include "commands/ravo/table_printers.h"
#include "output/json_print.h"
#include "records/ravo/optimization_context.h"
#include "records/ravo/view_mutation.h"

namespace brv::commands::ravo {

namespace api = brv::api;
using output::OutputMode;

Result<std::vector<records::TableSummary>> list_all_tables(const api::ApiClient& client) {
  std::vector<records::TableSummary> tables;
  std::optional<std::string> cursor;
  std::set<std::string> seen;
  for (std::size_t pages = 0;; ++pages) {
    // The bound is checked before each request, so at most kTableListPageBound requests are made.
    if (pages >= kTableListPageBound) {
      return error::api_error("Ravo table listing exceeded the " + std::to_string(kTableListPageBound) +
                       "-page safety bound.");
    }
    BRV_TRY(records::TableListResponse page,
            api::ravo_call<records::TableListResponse>(client, records::ListTablesOperation{cursor},
                                                       api::ravo_context::kListTables));
    for (records::TableSummary& table : page.tables) tables.push_back(std::move(table));
    // A false has_more ends the listing even when a cursor is present.
    if (!page.has_more) return tables;
    if (!page.next_cursor || page.next_cursor->empty()) {
      return error::api_error("Ravo returned hasMore without a continuation cursor.");
    }
    // seen holds every cursor already followed. A cursor returned twice would otherwise loop until
    // the page bound, so it fails at once. The first request carries no cursor and so is never in
    // seen.
    if (!seen.insert(*page.next_cursor).second) return error::api_error("Ravo returned a repeated table-list cursor.");
    cursor = std::move(page.next_cursor);
  }
}

Status run(Context& ctx, const ListTables& command) {
  BRV_TRY(RavoSession session, open_ravo_session(ctx));
  BRV_TRY(std::vector<records::TableSummary> tables, list_all_tables(session.client));
  // The cache is refreshed before output and also when the list is empty, so completions match the
  // latest listing.
  completions::cache_ravo_tables(ctx.env(), session.workspace_id, tables);
  const OutputMode mode = ctx.output_mode(command.args.json, command.args.plain);
  // In table mode an empty result goes to stderr with its write status ignored, and stdout stays
  // empty; JSON and plain still go through the printer.
  if (mode == OutputMode::Table && tables.empty()) {
    (void)ctx.stderr_stream().stream().write("No Ravo tables found in this workspace.\n");
    return {};
  }
  // Stdout is locked only after all network calls have finished.
  output::StdoutLock out = ctx.lock_stdout();
  return print_table_list(out, tables, mode);
}

Status run(Context& ctx, const GetTable& command) {
  BRV_TRY(RavoSession session, open_ravo_session(ctx));
  BRV_TRY(records::TableSchemaResponse schema, api::ravo_get_table_schema(session.client, command.args.table_id));
  completions::cache_ravo_related_collections(ctx.env(), session.environment, session.workspace_id,
                                              schema.columns);
  const OutputMode mode = ctx.output_mode(command.args.output.json, command.args.output.plain);
  output::StdoutLock out = ctx.lock_stdout();
  return print_table_schema(out, schema, mode);
}

Status run(Context& ctx, const TableOptimizations& command) {
  BRV_TRY(RavoSession session, open_ravo_session(ctx));
  BRV_TRY(records::TableOptimizationContextResponse context,
          api::ravo_call<records::TableOptimizationContextResponse>(
              session.client, records::GetTableOptimizationContextOperation{command.args.table_id},
              api::ravo_context::kGetTableOptimizationContext));
  const OutputMode mode = ctx.output_mode(command.args.output.json, command.args.output.plain);
  output::StdoutLock out = ctx.lock_stdout();
  return print_table_optimization_context(out, context, mode);
}

Status run(Context& ctx, const TablePlanArgs& args) {
  // The declaration is read and checked before the session opens, so a bad file fails without
  // authenticating.
  BRV_TRY(records::TableDeclaration declaration, read_table_declaration(args.file));
  BRV_TRY(RavoSession session, open_ravo_session(ctx));
  // The table is moved because the plan command needs the declaration only for this one call.
  BRV_TRY(records::TablePlanResponse plan, api::ravo_plan_table(session.client, std::move(declaration.table)));
  const OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
  output::StdoutLock out = ctx.lock_stdout();
  return print_table_plan(out, plan, mode);
}

Status run(Context& ctx, const TableApplyArgs& args) {
  BRV_TRY(records::TableDeclaration declaration, read_table_declaration(args.file));
  BRV_TRY(RavoSession session, open_ravo_session(ctx));
  // The table is copied here, not moved, because the apply request below needs it again.
  BRV_TRY(records::TablePlanResponse plan, api::ravo_plan_table(session.client, declaration.table));
  if (plan.destructive) {
    // Esc does not end this question; it waits for an answer.
    BRV_TRY(bool go_on, confirm_destructive(ctx, args.yes,
                                            {"Apply destructive Ravo table changes?", "destructive table changes",
                                             "Review the plan, then use --yes to apply it.", false}));
    // A declined confirmation ends the command with success and no output.
    if (!go_on) return {};
  }
  // The fingerprints of the plan made just above tie the write to it, so the server can reject it
  // if the table changed since.
  records::ApplyTableOperation apply{std::move(declaration.table), std::move(plan.current_fingerprint),
                                     std::move(plan.plan_fingerprint)};
  BRV_TRY(records::TableApplyResponse applied,
          api::ravo_call<records::TableApplyResponse>(session.client, std::move(apply),
                                                      api::ravo_context::kApplyTable));
  const OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
  // Table mode reports through ctx.success and writes nothing to stdout.
  if (mode == OutputMode::Table) {
    ctx.success("Table applied: " + applied.table_id);
    return {};
  }
  output::StdoutLock out = ctx.lock_stdout();
  if (mode == OutputMode::Json) {
    return output::write_json_record(out, applied, "Failed to serialize Ravo table result");
  }
  // Plain output is only the applied table ID.
  return write_text(out, plain_cell(applied.table_id) + "\n");
}

Status run(Context& ctx, const EnsureModelView& command) {
  BRV_TRY(RavoSession session, open_ravo_session(ctx));
  BRV_TRY(records::EnsureModelViewResponse view,
          api::ravo_call<records::EnsureModelViewResponse>(session.client,
                                                           records::EnsureModelViewOperation{command.args.table_id},
                                                           api::ravo_context::kEnsureModelView));
  const OutputMode mode = ctx.output_mode(command.args.output.json, command.args.output.plain);
  output::StdoutLock out = ctx.lock_stdout();
  return print_model_view(out, view, mode);
}

}  // namespace brv::commands::ravo
