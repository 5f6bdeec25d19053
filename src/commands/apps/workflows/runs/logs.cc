// The run of `apps workflows runs logs`, once or following the run.
#include "commands/apps/workflows/runs/runs_args.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "api/endpoint_calls.h"
#include "commands/apps/workflows/runs/log_follow.h"
#include "commands/apps/workflows/runs/run_views.h"
#include "commands/apps/workflows/runs/runs_prologue.h"
#include "commands/context.h"
#include "completions/caches.h"
#include "output/json_print.h"
#include "output/server_text.h"

namespace brv::commands::apps::workflows::runs {

namespace {

// The follow interval starts at 500 ms, doubles up to 5000 ms, and drops back to 500 whenever new
// text appears.
constexpr std::chrono::milliseconds kFirstLogPoll{500};
constexpr std::chrono::milliseconds kLongestLogPoll{5000};

// "waiting" is not final, so following continues through it.
bool is_final_status(const std::string& status) {
  return status == "success" || status == "error" || status == "cancelled";
}

// Polls the latest attempt's log until the run reaches a final status.
Status follow_logs(Context& ctx, const logs::Args& args, const RunsTarget& target, const api::ApiClient& client) {
  // Headers appear only in table mode; in plain and JSON modes a follow writes raw log text.
  const bool headers = ctx.output_mode(args.output) == output::OutputMode::Table;
  LogFollowState state;
  std::chrono::milliseconds interval = kFirstLogPoll;
  bool waiting_noticed = false;
  while (true) {
    BRV_TRY(const records::GetWorkflowRunLogsResponse logs,
            api::get_workflow_run_logs(client, target.worker_id, args.run_id, std::nullopt));
    const std::string chunk = next_log_chunk(state, logs, headers);
    if (!chunk.empty()) {
      BRV_TRY_STATUS(ctx.write_stdout_text(chunk));
      interval = kFirstLogPoll;
    }
    // The run is fetched only once the log object is no longer streaming, which saves a request on
    // each poll while the log is still growing.
    if (logs.log_object_status != "streaming") {
      BRV_TRY(const records::GetWorkflowRunResponse got,
              api::get_workflow_run(client, target.worker_id, args.run_id, std::nullopt));
      const records::WorkflowRun& run = got.run;
      // A final status ends the loop only when the log just read belongs to the run's latest
      // attempt. If a newer attempt exists, polling goes on and next_log_chunk switches to it.
      if (run.latest_attempt_run_id == logs.attempt_run_id) {
        const std::string run_id = output::sanitize_server_text(run.run_id);
        if (is_final_status(run.status)) {
          (void)ctx.stderr_stream().write(fmt::format("Run {} finished with status {}.\n", run_id, run.status));
          return {};
        }
        // The waiting notice is printed at most once per follow.
        if (run.status == "waiting" && !waiting_noticed) {
          (void)ctx.stderr_stream().write(
              fmt::format("Run {} is waiting for input, an event, or a timer; still following.\n", run_id));
          waiting_noticed = true;
        }
      }
    }
    // There is no overall time limit: the loop ends only on a final status or on an error from a
    // request or a write.
    ctx.clock().sleep_for(interval);
    interval = std::min(interval * 2, kLongestLogPoll);
  }
}

}  // namespace

Status logs::run(Context& ctx, const Args& args) {
  BRV_TRY(RunsTarget target, resolve_runs_target(ctx, args.worker_id));
  const api::ApiClient client = runs_client(ctx, target);
  // The follow path skips the attempt check and the completion caching done below.
  if (args.follow) return follow_logs(ctx, args, target, client);

  std::optional<std::string_view> attempt;
  if (args.attempt) attempt = *args.attempt;
  BRV_TRY(const records::GetWorkflowRunLogsResponse logs,
          api::get_workflow_run_logs(client, target.worker_id, args.run_id, attempt));
  // An attempt mismatch is reported before the attempt ID is added to completions.
  BRV_TRY_STATUS(check_returned_attempt(args.attempt, logs.attempt_run_id));
  completions::add_completion_id(ctx.env(), completions::CompletionIdKind::WorkflowAttemptRunIds,
                                 ctx.run_context().environment, target.worker_id, logs.attempt_run_id);
  switch (ctx.output_mode(args.output)) {
    case output::OutputMode::Json: {
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_record(out, logs, "Failed to serialize workflow run logs");
    }
    case output::OutputMode::Plain:
      // Plain mode prints the log text alone; table mode below puts the attempt header before it.
      return ctx.write_stdout_text(logs.logs);
    case output::OutputMode::Table:
      break;
  }
  return ctx.write_stdout_text(attempt_header(logs) + logs.logs);
}

}  // namespace brv::commands::apps::workflows::runs
