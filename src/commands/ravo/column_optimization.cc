/*
 * Runs the optimize and unoptimize subcommands of `ravo columns`. Each makes one API call that
 * returns a ColumnOptimization record, which is printed as JSON or as a table of indexes.
 * run_optimize_column issues either a read (dry run) or an optimize request, then hands the record
 * to wait_for_column_optimization when waiting is asked for, with a deadline from deadline_after.
 * The polling loop checks readiness, stalled statuses and time left before each pause and each
 * request. print_column_optimization computes one flag across all indexes, so every row's coverage
 * is judged the same way.
 */
#include "commands/ravo/column_optimization.h"

#include <array>
#include <limits>

#include "api/ravo_call.h"
#include "commands/ravo/ravo_confirm.h"
#include "output/json_print.h"

namespace brv::commands::ravo {

namespace api = brv::api;
using output::OutputMode;
using SteadyTime = std::chrono::steady_clock::time_point;

namespace {

// An index with this target is the sort-key index; its presence changes how the other indexes'
// coverage is labelled.
constexpr std::string_view kSelectSortTarget = "option_sort_key";
// Statuses from which waiting cannot reach readiness.
constexpr std::array<std::string_view, 5> kStalledStatuses = {"deleting", "drifted", "missing", "failed", "paused"};

// A single index in one of these statuses marks the whole record as stalled.
bool stalled(const records::ColumnOptimization& optimization) {
  for (const auto& index : optimization.indexes) {
    for (std::string_view status : kStalledStatuses) {
      if (index.status == status) return true;
    }
  }
  return false;
}

// The hint repeats the IDs as the user typed them, so the suggested command can be copied back.
CliError timed_out(std::string_view table_id, std::string_view column_id) {
  return error::user_error_with_hint("Timed out waiting for column optimization.",
                              "Background builds continue. Run `brv ravo columns optimize " + std::string(table_id) +
                                  " " + std::string(column_id) + " --dry-run` to check their status.");
}

// Unlike timed_out, the hint uses the IDs carried by the record itself.
CliError not_progressing(const records::ColumnOptimization& optimization) {
  const std::string ids = optimization.table_id + " " + optimization.column_id;
  return error::user_error_with_hint("Column optimization is not progressing.",
                              "Run `brv ravo columns optimize " + ids + " --dry-run` to inspect status, then `brv ravo "
                              "columns optimize " + ids + "` to retry failed builds.");
}

// The deadline `seconds` from now, none when it cannot be represented.
std::optional<SteadyTime> deadline_after(SteadyTime now, std::uint64_t seconds) {
  using Rep = std::chrono::steady_clock::duration::rep;
  // Room is the whole seconds between now and the clock's largest time point. Seconds that do not
  // fit the duration's representation, or that would pass that point, give no deadline, which the
  // wait treats as unlimited.
  const auto room = std::chrono::duration_cast<std::chrono::seconds>(SteadyTime::max() - now).count();
  if (seconds > static_cast<std::uint64_t>(std::numeric_limits<Rep>::max()) ||
      static_cast<std::uint64_t>(room) < seconds) {
    return std::nullopt;
  }
  return now + std::chrono::seconds(seconds);
}

}  // namespace

// Order matters: the sort-key target wins first, then a gin index. Example: a non-gin index in a
// record that also has a sort-key index is labelled "Equality filters".
std::string optimization_coverage(const records::ColumnOptimizationIndex& index, bool has_select_sort) {
  if (index.target == kSelectSortTarget) return "Sorting";
  if (index.access_method == "gin") return "Membership filters";
  if (has_select_sort) return "Equality filters";
  return "Scalar filters and sorting";
}

Cells column_optimization_row(const records::ColumnOptimizationIndex& index, bool has_select_sort) {
  return {index.id.value_or(""), optimization_coverage(index, has_select_sort), index.status};
}

Status print_column_optimization(output::StdoutLock& out, const records::ColumnOptimization& optimization,
                                 OutputMode mode) {
  if (mode == OutputMode::Json) {
    return output::write_json_record(out, optimization, "Failed to serialize column optimization");
  }
  bool has_select_sort = false;
  // A first pass over all indexes, so the flag is known before any row is built.
  for (const auto& index : optimization.indexes) has_select_sort = has_select_sort || index.target == kSelectSortTarget;
  std::vector<Cells> rows;
  for (const auto& index : optimization.indexes) rows.push_back(column_optimization_row(index, has_select_sort));
  return print_ravo_table(out, {"INDEX ID", "COVERAGE", "STATUS"}, rows, mode);
}

Result<records::ColumnOptimization> wait_for_column_optimization(const Context& ctx, const api::ApiClient& client,
                                                                 records::ColumnOptimization current,
                                                                 std::optional<SteadyTime> deadline,
                                                                 std::string_view typed_table_id,
                                                                 std::string_view typed_column_id) {
  platform::Clock& clock = ctx.clock();
  // Recomputed from the clock on each call; it turns zero or negative once the deadline has
  // passed.
  auto time_left = [&]() -> std::optional<std::chrono::nanoseconds> {
    if (!deadline) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - clock.steady_now());
  };
  for (;;) {
    // Readiness is checked before stalled statuses, so a ready record is returned even if some
    // index carries one of them.
    if (current.ready) return current;
    if (stalled(current)) return not_progressing(current);
    std::optional<std::chrono::nanoseconds> left = time_left();
    if (left && left->count() <= 0) return timed_out(typed_table_id, typed_column_id);
    // Example: 400 ms left against the 1 s interval sleeps 400 ms and times out without another
    // poll.
    if (left && *left <= kOptimizationPollInterval) {
      clock.sleep_for(*left);
      return timed_out(typed_table_id, typed_column_id);
    }
    clock.sleep_for(kOptimizationPollInterval);
    // Re-read after the pause, because the sleep can run past the deadline.
    left = time_left();
    if (left && left->count() <= 0) return timed_out(typed_table_id, typed_column_id);
    // The poll may take only the time that is left.
    api::ApiClient poll_client = client;
    if (left) {
      auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(*left);
      // Rounding down to milliseconds could give zero (for example 0.4 ms left), so the limit is
      // raised to at least 1 ms.
      if (limit.count() < 1) limit = std::chrono::milliseconds(1);
      poll_client.http = ctx.http(limit);
    }
    Result<records::ColumnOptimization> next = api::ravo_column_optimization(
        poll_client, records::GetColumnOptimizationOperation{current.table_id, current.column_id},
        api::ravo_context::kGetColumnOptimization);
    if (!next) {
      left = time_left();
      // A poll that fails once the deadline has passed, such as one cut off by its own time limit,
      // is reported as the timeout rather than as the request's error.
      if (left && left->count() <= 0) return timed_out(typed_table_id, typed_column_id);
      return std::move(next).error();
    }
    // The fresh record is checked again at the top of the loop.
    current = std::move(next).value();
  }
}

Status run_optimize_column(Context& ctx, const api::ApiClient& client, const OptimizeColumnArgs& args) {
  // A dry run only reads the current record; otherwise the optimize request is sent, and either
  // result may then be waited on.
  Result<records::ColumnOptimization> first =
      args.dry_run ? api::ravo_column_optimization(
                         client, records::GetColumnOptimizationOperation{args.table_id, args.column_id},
                         api::ravo_context::kGetColumnOptimization)
                   : api::ravo_column_optimization(
                         client, records::OptimizeColumnOperation{args.table_id, args.column_id},
                         api::ravo_context::kOptimizeColumn);
  BRV_TRY(records::ColumnOptimization optimization, std::move(first));
  if (args.wait) {
    // The timeout is in seconds from now; a value too large to represent means no deadline.
    const std::optional<SteadyTime> deadline = deadline_after(ctx.clock().steady_now(), args.timeout);
    BRV_TRY(optimization, wait_for_column_optimization(ctx, client, std::move(optimization), deadline, args.table_id,
                                                       args.column_id));
  }
  const OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
  // Status messages appear only in table mode, so JSON and plain output carry the record alone.
  // The dry-run note goes straight to stderr, and its write result is ignored.
  if (mode == OutputMode::Table) {
    if (args.dry_run) {
      (void)ctx.stderr_stream().stream().write("Required indexes and current status (no changes made):\n");
    } else if (optimization.ready) {
      ctx.success("Column optimization is ready.");
    } else {
      ctx.success("Column optimization queued. Indexes are not ready yet.");
    }
  }
  output::StdoutLock out = ctx.lock_stdout();
  return print_column_optimization(out, optimization, mode);
}

Status run_unoptimize_column(Context& ctx, const api::ApiClient& client, const UnoptimizeColumnArgs& args) {
  const std::string question =
      "Remove optimization indexes for column " + args.column_id + "? Column data is preserved.";
  // A declined prompt returns success with no request sent; `--yes` skips the question.
  BRV_TRY(bool go_on, confirm_destructive(ctx, args.yes,
                                          {question, "index removal",
                                           "Use --yes to remove the optimization indexes without a prompt."}));
  if (!go_on) return {};
  BRV_TRY(records::ColumnOptimization optimization,
          api::ravo_column_optimization(client, records::UnoptimizeColumnOperation{args.table_id, args.column_id},
                                        api::ravo_context::kUnoptimizeColumn));
  const OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
  // As in optimize, the message is shown only in table mode, before the record is printed.
  if (mode == OutputMode::Table) ctx.success("Column optimization indexes removed. Column data is unchanged.");
  output::StdoutLock out = ctx.lock_stdout();
  return print_column_optimization(out, optimization, mode);
}

}  // namespace brv::commands::ravo
