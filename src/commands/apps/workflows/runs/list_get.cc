// The runs of `apps workflows runs list` and `runs get`.
#include <fmt/format.h>

#include "api/endpoint_calls.h"
#include "commands/apps/workflows/runs/run_views.h"
#include "commands/apps/workflows/runs/runs_args.h"
#include "commands/apps/workflows/runs/runs_prologue.h"
#include "commands/context.h"
#include "completions/caches.h"
#include "output/json_print.h"
#include "output/server_text.h"

namespace brv::commands::apps::workflows::runs {

namespace {

// The view points into the caller's string, so it is valid only while that optional lives; here
// that is args, which outlives the request.
std::optional<std::string_view> optional_view(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

}  // namespace

Status list::run(Context& ctx, const Args& args) {
  BRV_TRY(RunsTarget target, resolve_runs_target(ctx, args.worker_id));
  const api::ApiClient client = runs_client(ctx, target);
  std::optional<std::string_view> status;
  // The status filter is sent as its enum name; when it is absent, the request has no status
  // filter.
  if (args.status) status = shared::enum_name(*args.status);
  BRV_TRY(records::ListWorkflowRunsResponse response,
          api::list_workflow_runs(client, target.worker_id, optional_view(args.workflow_key), status,
                                  args.pagination.page_size, optional_view(args.pagination.cursor)));

  const config::Environment environment = ctx.run_context().environment;
  // Both the run IDs and their latest attempt IDs are cached before any output, so every mode
  // refreshes completions, JSON included.
  completions::cache_workflow_run_ids(ctx.env(), environment, target.worker_id, response.runs);
  completions::cache_latest_attempt_run_ids(ctx.env(), environment, target.worker_id, response.runs);

  const output::OutputMode mode = ctx.output_mode(args.output);
  // JSON writes the whole response and returns, so it never gets the cursor hint on stderr.
  if (mode == output::OutputMode::Json) {
    output::StdoutLock out = ctx.lock_stdout();
    return output::write_json_record(out, response, "Failed to serialize workflow runs");
  }
  if (mode == output::OutputMode::Plain) {
    // In plain mode an empty page writes nothing to stdout, although the cursor hint below still
    // goes to stderr.
    if (!response.runs.empty()) BRV_TRY_STATUS(ctx.write_stdout(render_runs_plain(response.runs)));
  } else if (response.runs.empty()) {
    (void)ctx.stderr_stream().write("No workflow runs found.\n");
  } else {
    BRV_TRY_STATUS(ctx.write_stdout(render_runs_table(response.runs)));
  }
  // Both plain and table modes reach this point. The cursor comes from the server and is sanitized
  // before it is shown.
  if (response.next_cursor) {
    (void)ctx.stderr_stream().write(
        fmt::format("\nMore runs may be available. Use --cursor {} to continue.\n",
                    output::sanitize_server_text(*response.next_cursor)));
  }
  return {};
}

Status get::run(Context& ctx, const Args& args) {
  BRV_TRY(RunsTarget target, resolve_runs_target(ctx, args.worker_id));
  const api::ApiClient client = runs_client(ctx, target);
  BRV_TRY(records::GetWorkflowRunResponse response,
          api::get_workflow_run(client, target.worker_id, args.run_id, optional_view(args.attempt)));
  const records::WorkflowRun& run = response.run;
  // If the server answers with a different attempt than the one asked for, this is an error,
  // raised before any caching or output.
  BRV_TRY_STATUS(check_returned_attempt(args.attempt, run.attempt_run_id));
  // The attempt that was shown and the latest attempt are both added to the completion cache.
  completions::add_attempt_run_ids(ctx.env(), ctx.run_context().environment, target.worker_id, shown_attempt(run),
                                   run.latest_attempt_run_id);

  // The base URL is used to build the answer link for a pending input request.
  const std::string& base_url = target.session.base_url;
  switch (ctx.output_mode(args.output)) {
    case output::OutputMode::Json: {
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_record(out, response, "Failed to serialize workflow run");
    }
    case output::OutputMode::Plain:
      return ctx.write_stdout(render_run_plain(run, base_url) + "\n");
    case output::OutputMode::Table:
      break;
  }
  return ctx.write_stdout(
      render_run_detail(run, base_url, [&ctx](std::string_view url) { return ctx.url_text(url, false); }));
}

}  // namespace brv::commands::apps::workflows::runs
