/*
 * Shows or clears the saved sync cursor and run statistics of one capability. Both commands check
 * the environment, resolve the worker ID and open a session client before their single request,
 * and any failure stops them there. `state get` then looks up the database link and prints either
 * a JSON object on standard output or styled text on standard error. The text comes from
 * render_sync_state_text, which builds one block per task through append_task, with the cursor
 * lines added by append_state_lines. `state reset` reports success only when the platform's
 * response says so.
 */
#include "commands/workers/sync/state.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "api/endpoint_calls.h"
#include "commands/shared/workers_prologue.h"
#include "commands/workers/sync/sync_lookups.h"
#include "commands/workers/sync/sync_output.h"
#include "json/text_writer.h"
#include "json/value_writer.h"
#include "output/json_print.h"
#include "output/relative_time.h"
#include "output/server_text.h"
#include "output/style.h"
#include "records/record_value.h"

namespace brv::commands::workers::sync::state {

namespace style = output::style;
namespace {

using output::sanitize_server_text;
using output::format_time_ago;

// Wraps the text in the style sequence and a reset, so the style never leaks into whatever
// follows.
std::string bold(std::string_view text) { return fmt::format("{}{}{}", style::kBold, text, style::kReset); }
std::string dim(std::string_view text) { return fmt::format("{}{}{}", style::kDim, text, style::kReset); }

// The pretty JSON of the cursor, one dim line each, indented by four; C1
// controls escaped like the other control characters.
void append_state_lines(std::string& out, const nlohmann::json& state) {
  std::string text = json::to_pretty_text(state);
  json::escape_c1_controls(text);
  // Splits the pretty text at line feeds; with the input "{\n  \"a\": 1\n}" the output is three
  // lines, each indented by four spaces and dimmed.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line has no line feed after it, so it runs to the end of the text.
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    // A trailing carriage return is dropped, so that a CRLF line does not carry it into the styled
    // output.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out += "    " + dim(line) + "\n";
    // When the text ends in a line feed, start reaches the size and the loop stops, so no empty
    // line is added.
    start = end + 1;
  }
}

// Key text from the platform is sanitized before it is written; the time is relative to the given
// clock.
void append_task(std::string& out, const records::SyncStateGetTask& task, const platform::Clock& clock) {
  out += bold("Task:") + " " + sanitize_server_text(task.key) + "  " +
         dim("initialized " + format_time_ago(task.initialized_at, clock)) + "\n";
  out += "  " + bold("State (cursor)") + "\n";
  append_state_lines(out, task.state);
  out += "  " + bold("Stats") + "\n";

  const records::SyncTaskStats& st = task.stats;
  // Absent timestamps are skipped entirely here, unlike the status text, which prints "never" for
  // them.
  const auto time_line = [&](std::string_view label, const std::optional<double>& time) {
    if (time) out += fmt::format("    {}{}\n", label, format_time_ago(*time, clock));
  };
  time_line("Last started:    ", st.last_execution_started_at);
  time_line("Last succeeded:  ", st.last_succeeded_at);
  time_line("Last completed:  ", st.last_completed_at);
  time_line("Last failed:     ", st.last_failed_at);
  // The failure line appears only when there is a run of failures; without a start time it reads
  // "since unknown".
  if (st.consecutive_failure_count != 0) {
    out += fmt::format("    Failures:        {} consecutive (since {})\n", st.consecutive_failure_count,
                       st.failing_since ? format_time_ago(*st.failing_since, clock) : "unknown");
  }
  if (st.last_failure_error_message) {
    out += "    Last error:      " + dim(sanitize_server_text(*st.last_failure_error_message)) + "\n";
  }
  // The counters are printed even when they are zero.
  out += fmt::format("    Cycle:           {} upserts, {} deletes\n", st.cycle_upserts_processed,
                     st.cycle_deletes_processed);
  out += fmt::format("    Total:           {} upserts, {} deletes\n", st.total_upserts_processed,
                     st.total_deletes_processed);
  out += fmt::format("    Pagination:      {} consecutive has-more, {} consecutive empty\n",
                     st.consecutive_has_more_count, st.consecutive_empty_response_count);
}

// Stats go through records::to_value, which can fail; that error is returned, and get::run reports
// it as a JSON error.
Result<nlohmann::json> state_json(const records::SyncStateGetResponse& response,
                                  const std::optional<std::string>& link) {
  nlohmann::json tasks = nlohmann::json::array();
  for (const records::SyncStateGetTask& task : response.tasks) {
    BRV_TRY(nlohmann::json stats, records::to_value(task.stats));
    tasks.push_back(nlohmann::json{{"initializedAt", task.initialized_at},
                                   {"key", task.key},
                                   {"state", task.state},
                                   {"stats", std::move(stats)}});
  }
  // "databaseLink" is always present, null when no link was found.
  return nlohmann::json{{"databaseLink", link ? nlohmann::json(*link) : nlohmann::json(nullptr)},
                        {"tasks", std::move(tasks)}};
}

}  // namespace

std::string render_sync_state_text(const records::SyncStateGetResponse& response, const std::string& link_text,
                                   const platform::Clock& clock) {
  std::string out;
  if (!link_text.empty()) out += bold("Database:") + " " + dim(link_text) + "\n";
  // Tasks are written in response order, with no blank line between their blocks.
  for (const records::SyncStateGetTask& task : response.tasks) append_task(out, task, clock);
  return out;
}

namespace get {

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  BRV_TRY(records::SyncStateGetResponse response, api::get_sync_state(client, worker_id, args.key));
  // Only a failure of the state request aborts; the link lookup comes afterwards and its result is
  // optional.
  const std::optional<std::string> link = find_sync_database_link(client, client.base_url, worker_id, args.key);

  // `get` chooses JSON by its own flag; every other form goes to standard error as text.
  if (args.json) {
    Result<nlohmann::json> value = state_json(response, link);
    if (!value) return CliError::json("Failed to serialize sync state", value.error().source_ptr());
    output::StdoutLock out = ctx.lock_stdout();
    return output::write_json_pretty(out, *value, "Failed to serialize sync state");
  }
  // An empty task list is not an error: the note goes to standard error and the command succeeds.
  if (response.tasks.empty()) {
    write_stderr_raw(ctx, fmt::format("No sync tasks found for capability '{}'.\n", args.key));
    return {};
  }
  // An absent link is passed as an empty string, so the database line is left out.
  write_stderr_raw(ctx, render_sync_state_text(response, link ? stderr_link_text(ctx, *link) : "", ctx.clock()));
  return {};
}

}  // namespace get

namespace reset {

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  BRV_TRY(records::SyncStateResetResponse response, api::reset_sync_state(client, worker_id, args.key));
  // A response that decodes but does not report success becomes an API error, so the success
  // message is never shown for it.
  if (!response.success) return error::api_error("Failed to reset sync state: the platform reported no success.");
  ctx.success(fmt::format("Reset state for capability '{}'", args.key));
  return {};
}

}  // namespace reset

}  // namespace brv::commands::workers::sync::state
