/*
 * Runs the three `rows` leaves. Each public run signs in through run_on_ravo_client and passes the
 * client to the matching run_row_leaf overload. `get` sends a one-ID query to a table or a view
 * and requires exactly one row back. `query` builds its first request, follows cursors or offsets
 * in query_all_pages until enough rows arrive, and prints the merged result; outside JSON it
 * writes a hint to stderr when more rows remain. `import` is handed whole to the import runner.
 */
#include "commands/ravo/rows_args.h"
#include "commands/ravo/ravo_session.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "api/ravo_call.h"
#include "commands/ravo/row_printers.h"
#include "commands/ravo/ravo_table.h"
#include "commands/ravo/row_query_input.h"
#include "commands/ravo/rows_import/import_run.h"

namespace brv::commands::ravo {

namespace api = brv::api;
using output::OutputMode;

namespace {

// kDefaultRows is the total when neither --limit nor --all is given, and kAllRowsBound is the
// total for --all. kQueryPageBound caps the requests of one query; at 100 rows a request, that is
// enough for exactly 100000 rows.
constexpr std::uint64_t kDefaultRows = 100;
constexpr std::uint64_t kAllRowsBound = 100'000;
constexpr std::uint64_t kQueryPageBound = 1000;

// Plain equality of the two column lists, position by position, so the same columns in a different
// order count as changed.
bool same_columns(const std::vector<records::QueryColumn>& a, const std::vector<records::QueryColumn>& b) {
  return a == b;
}

// One query request of a table or of a view.
struct RowSource {
  // Exactly one of the two is set. `get` fills one of them itself, and `query` copies both from
  // arguments that the parser keeps exclusive.
  std::optional<std::string> table_id;
  std::optional<std::string> view_id;

  // A view ID, when present, takes precedence. Otherwise table_id is dereferenced and must be set.
  Result<records::QueryResult> send(const api::ApiClient& client, records::RowQueryRequest request) const {
    if (view_id) {
      return api::ravo_query_rows(client, records::QueryViewRowsOperation{*view_id, std::move(request)},
                                  api::ravo_context::kQueryViewRows);
    }
    return api::ravo_query_rows(client, records::QueryRowsOperation{*table_id, std::move(request)},
                                api::ravo_context::kQueryRows);
  }
};

// Folds both failure kinds into one Result: a call error passes through unchanged, and a rejected
// query becomes query_rejected_error.
Result<records::QueryResponse> page_of(Result<records::QueryResult> answer) {
  if (!answer) return std::move(answer).error();
  if (auto* rejected = std::get_if<records::QueryRejected>(&answer.value())) return query_rejected_error(*rejected);
  return std::get<records::QueryResponse>(std::move(answer).value());
}

Status run_row_leaf(Context& ctx, const api::ApiClient& client, const GetRowArgs& args) {
  records::RowQueryRequest request;
  // The row is fetched by a query filtered on its single ID. A limit of 2 lets a duplicate show up
  // instead of being cut off by the limit.
  request.query = nlohmann::json{{"rowIds", nlohmann::json::array({args.row_id})}};
  request.limit = 2;
  RowSource source{args.table_id, std::nullopt};
  if (args.view_id) {
    BRV_TRY(records::ViewGetResponse view, api::ravo_get_view(client, *args.view_id));
    // The view is loaded first, so a view of another table is refused before any rows are queried.
    if (view.view.table_id != args.table_id) {
      return error::api_error("Ravo view " + *args.view_id + " does not belong to table " + args.table_id + ".");
    }
    source = RowSource{std::nullopt, args.view_id};
  }
  BRV_TRY(records::QueryResponse page, page_of(source.send(client, std::move(request))));
  // has_more is treated like a second row: either one means the lookup was not unique.
  if (page.has_more || page.rows.size() > 1) return error::api_error("Ravo row lookup returned more than one row.");
  if (page.rows.empty()) return error::api_error("Ravo row was not found.");
  const OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
  records::RowGetOutput row{std::move(page.columns), std::move(page.rows.front())};
  output::StdoutLock out = ctx.lock_stdout();
  return print_query_row(out, row, mode);
}

// Every page of the query until `total` rows or the end; nothing partial.
Result<records::QueryResponse> query_all_pages(const api::ApiClient& client, const RowSource& source,
                                               RowQueryStart start, std::uint64_t total, const QueryArgs& args) {
  // The starting offset or cursor counts as seen, so the service handing it back is caught as a
  // loop.
  records::RowQueryRequest request = std::move(start.request);
  std::set<std::uint64_t> seen_offsets;
  std::set<std::string> seen_cursors;
  if (args.offset) seen_offsets.insert(*args.offset);
  if (args.cursor) seen_cursors.insert(*args.cursor);
  std::optional<records::QueryResponse> result;
  std::uint64_t gathered = 0;
  for (std::uint64_t requests = 0;; ++requests) {
    // The bound is checked before each request, so at most kQueryPageBound requests are sent.
    if (requests >= kQueryPageBound) {
      return error::api_error("Ravo row query exceeded the " + std::to_string(kQueryPageBound) + "-page safety bound.");
    }
    BRV_TRY(records::QueryResponse page, page_of(source.send(client, request)));
    // gathered never exceeds total, so the subtraction cannot wrap. A page larger than what
    // remains is an error; it is not trimmed.
    if (page.rows.size() > total - gathered) return error::api_error("Ravo returned more rows than requested.");
    if (!result) {
      result = std::move(page);
      // The first page supplies the columns and the other fields. Its limit is replaced by the
      // whole total asked for.
      result->limit = total;
    } else {
      // Later pages must carry identical column metadata, because all the merged cells are printed
      // under the first page's columns.
      if (!same_columns(page.columns, result->columns)) {
        return error::api_error("Ravo changed column metadata while paginating the query.");
      }
      for (records::QueryRow& row : page.rows) result->rows.push_back(std::move(row));
      result->next_cursor = std::move(page.next_cursor);
      result->next_offset = page.next_offset;
      result->has_more = page.has_more;
    }
    gathered = result->rows.size();
    // Stops at the end of the data or at exactly `total` rows. has_more may still be true at that
    // point, and the caller reports it.
    if (!result->has_more || gathered == total) return std::move(*result);
    // A sorted query always continues by offset. An unsorted one uses an offset only when the
    // service gave one, and a cursor otherwise.
    const bool by_offset = start.sorted || result->next_offset.has_value();
    if (by_offset) {
      if (!result->next_offset) return error::api_error("Ravo returned hasMore without a continuation offset.");
      if (!seen_offsets.insert(*result->next_offset).second) return error::api_error("Ravo returned a repeated query offset.");
      request.offset = result->next_offset;
    } else {
      if (!result->next_cursor || result->next_cursor->empty()) {
        return error::api_error("Ravo returned hasMore without a continuation cursor.");
      }
      if (!seen_cursors.insert(*result->next_cursor).second) return error::api_error("Ravo returned a repeated query cursor.");
      request.cursor = result->next_cursor;
    }
    // For example, a total of 250 gives limits of 100, 100 and then 50.
    request.limit = std::min(total - gathered, kRowsPerRequest);
  }
}

Status run_row_leaf(Context& ctx, const api::ApiClient& client, const QueryArgs& args) {
  // The argument bindings make table_id and view_id mutually exclusive and require one of them, so
  // any other combination aborts instead of returning an error.
  if (args.table_id.has_value() == args.view_id.has_value()) {
    std::fputs("rows query needs exactly one of a table ID and a view ID\n", stderr);
    std::abort();
  }
  // --all asks for kAllRowsBound rows. Otherwise the total is --limit, or 100 by default.
  const std::uint64_t total = args.all ? kAllRowsBound : args.limit.value_or(kDefaultRows);
  BRV_TRY(RowQueryStart start, build_row_query_request(args, total));
  const RowSource source{args.table_id, args.view_id};
  BRV_TRY(records::QueryResponse result, query_all_pages(client, source, std::move(start), total, args));
  // With --all, more rows remaining after the bound is an error, not a silently truncated result.
  if (args.all && result.has_more) {
    return error::api_error("Ravo row query exceeded the " + std::to_string(kAllRowsBound) + "-row --all safety bound.");
  }
  const OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
  // The empty-result notice goes to stderr only when table mode is in effect and neither --json
  // nor --plain was given.
  if (mode == OutputMode::Table && !args.output.json && !args.output.plain && result.rows.empty()) {
    (void)ctx.stderr_stream().stream().write("No rows found in this Ravo table.\n");
  }
  {
    // The stdout lock is held only for the print, so it is released before the hint goes to
    // stderr.
    output::StdoutLock out = ctx.lock_stdout();
    BRV_TRY_STATUS(print_query_rows(out, result, mode));
  }
  // The hint prefers an offset over a cursor. The cursor is server text, so it is cleaned before
  // it is shown.
  if (mode != OutputMode::Json && result.has_more) {
    std::string note;
    if (result.next_offset) {
      note = "More rows available. Use --offset " + std::to_string(*result.next_offset) + " to continue.\n";
    } else if (result.next_cursor) {
      note = "More rows available. Use --cursor " + plain_cell(*result.next_cursor) + " to continue.\n";
    }
    if (!note.empty()) (void)ctx.stderr_stream().stream().write(note);
  }
  return {};
}

Status run_row_leaf(Context& ctx, const api::ApiClient& client, const ImportRowsArgs& args) {
  return rows_import::run_rows_import(ctx, client, args);
}

}  // namespace

// All three run overloads go through run_on_ravo_client. The Args type selects the run_row_leaf
// overload.
Status run(Context& ctx, const GetRowArgs& args) { return run_on_ravo_client(ctx, args, &run_row_leaf); }

Status run(Context& ctx, const QueryArgs& args) { return run_on_ravo_client(ctx, args, &run_row_leaf); }

Status run(Context& ctx, const ImportRowsArgs& args) { return run_on_ravo_client(ctx, args, &run_row_leaf); }

}  // namespace brv::commands::ravo
