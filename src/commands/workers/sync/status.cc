// `brv workers sync status`: the health of a worker's syncable capabilities
// as JSON, tab-separated lines, or the styled text on standard error, once
// or redrawn in place until interrupted (watch mode).

#include "commands/workers/sync_args.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <fmt/format.h>

#include "commands/shared/workers_prologue.h"
#include "commands/workers/sync/status_text.h"
#include "commands/workers/sync/sync_lookups.h"
#include "commands/workers/sync/sync_output.h"
#include "output/style.h"
#include "platform/raw_mode.h"

namespace brv::commands::workers::sync::status {

namespace style = output::style;
namespace {

// Shared by the one-shot output and each watch frame that finds no rows.
constexpr std::string_view kNoCapabilities = "No sync or ai_connector capabilities found for this worker.\n";

// The view points into args, which outlives every fetch in run and watch.
std::optional<std::string_view> key_filter(const Args& args) {
  if (!args.capability_key) return std::nullopt;
  return std::string_view(*args.capability_key);
}

// An empty row list gives the message alone, without the polling footer.
std::string watch_frame(const Context& ctx, const std::vector<SyncStatusRow>& rows, std::string_view base_url,
                        std::uint64_t interval) {
  if (rows.empty()) return std::string(kNoCapabilities);
  return render_sync_status_text(rows, base_url, ctx.clock(), stderr_links(ctx)) +
         fmt::format("\n{}Polling every {}s · press Ctrl+C to exit{}\n", style::kDim, interval, style::kReset);
}

// The first frame draws the rows already fetched by run; fetching starts again only from the
// second pass on.
Status watch(Context& ctx, const api::ApiClient& client, std::string_view worker_id, const Args& args,
             std::vector<SyncStatusRow> rows) {
  // The guard hides the cursor for the whole loop; the failure path shows it again explicitly
  // before returning.
  platform::HiddenCursorGuard cursor(ctx.stderr_fd());
  std::size_t previous_lines = 0;
  for (bool first = true;; first = false) {
    if (!first) {
      // A failed poll ends watch mode with that error rather than keeping the old frame.
      Result<std::vector<SyncStatusRow>> next = fetch_sync_status_rows(client, worker_id, key_filter(args));
      if (!next) {
        (void)cursor.show();
        return std::move(next).error();
      }
      rows = std::move(*next);
    }
    const std::string frame = watch_frame(ctx, rows, client.base_url, args.interval);
    // Moves up by the line count of the previous frame and erases to the end, so each new frame
    // overwrites the last one; a 12-line frame makes the next pass move up 12 lines.
    if (previous_lines > 0) write_stderr_raw(ctx, style::cursor_up(previous_lines));
    // Counted from line feeds, which matches every frame because each one ends with a line feed.
    previous_lines = static_cast<std::size_t>(std::count(frame.begin(), frame.end(), '\n'));
    write_stderr_raw(ctx, style::kEraseToEnd + frame);
    // An interval of zero skips the sleep, so polls follow one another with no pause.
    if (args.interval > 0) ctx.clock().sleep_for(std::chrono::seconds(args.interval));
  }
}

}  // namespace

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  BRV_TRY(std::vector<SyncStatusRow> rows, fetch_sync_status_rows(client, worker_id, key_filter(args)));

  const output::OutputMode mode = ctx.output_mode(args.output);
  // JSON and Plain go to standard output whether or not there are rows; Plain with no rows writes
  // nothing at all.
  if (mode == output::OutputMode::Json) {
    output::StdoutLock out = ctx.lock_stdout();
    return write_sync_status_json(out, rows);
  }
  if (mode == output::OutputMode::Plain) {
    std::string lines;
    for (const SyncStatusRow& row : rows) lines += sync_status_plain_line(row);
    if (lines.empty()) return {};
    return ctx.write_stdout(lines);
  }

  // With a key filter, no rows means the key matched nothing, which is reported as an error with a
  // hint; without a filter it is only a note.
  if (rows.empty()) {
    if (args.capability_key) {
      return error::api_error_with_hint(
          fmt::format("No sync or ai_connector tasks found for capability '{}'", *args.capability_key),
          "Check the capability key with `brv workers capabilities list`.");
    }
    write_stderr_raw(ctx, kNoCapabilities);
    return {};
  }
  // Draws once when watching is turned off or standard error is not a terminal, since the cursor
  // movement needs a terminal.
  if (args.no_watch || !ctx.stderr_is_terminal()) {
    write_stderr_raw(ctx, render_sync_status_text(rows, client.base_url, ctx.clock(), stderr_links(ctx)));
    return {};
  }
  return watch(ctx, client, worker_id, args, std::move(rows));
}

}  // namespace brv::commands::workers::sync::status
