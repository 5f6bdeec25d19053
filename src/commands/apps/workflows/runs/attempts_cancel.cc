// The runs of `apps workflows runs attempts` and `runs cancel`.
#include <fmt/format.h>

#include "api/endpoint_calls.h"
#include "commands/apps/workflows/runs/run_views.h"
#include "commands/apps/workflows/runs/runs_args.h"
#include "commands/apps/workflows/runs/runs_prologue.h"
#include "commands/context.h"
#include "completions/caches.h"
#include "error/cli_error.h"
#include "output/json_print.h"
#include "output/prompt.h"
#include "output/server_text.h"

namespace brv::commands::apps::workflows::runs {

namespace {

// The user's answer to "Cancel workflow run <id>?" (default no); without a
// terminal to ask on, the refusal that names --yes.
Result<bool> confirm_cancel(Context& ctx, std::string_view run_id) {
  const output::PromptTerminal terminal = ctx.prompt_terminal();
  // Without an interactive terminal the command refuses rather than assuming an answer, and no
  // cancel request is sent.
  if (!output::prompt_is_interactive(terminal)) {
    return error::user_error_with_hint(fmt::format("Cancelling workflow run {} requires confirmation.", run_id),
                                       "Use --yes to cancel without confirmation in a non-interactive environment.");
  }
  // The default is no, so pressing enter alone keeps the run going.
  auto answer = output::confirm(fmt::format("Cancel workflow run {}?", run_id), false, terminal);
  // A failed read becomes an I/O error, not a refusal.
  if (!answer) return CliError::io("Failed to read confirmation", answer.error().source_ptr());
  return *answer;
}

}  // namespace

Status attempts::run(Context& ctx, const Args& args) {
  BRV_TRY(RunsTarget target, resolve_runs_target(ctx, args.worker_id));
  const api::ApiClient client = runs_client(ctx, target);
  // The cursor is a view into args, which outlives the request.
  std::optional<std::string_view> cursor;
  if (args.pagination.cursor) cursor = *args.pagination.cursor;
  BRV_TRY(records::ListWorkflowRunAttemptsResponse response,
          api::list_workflow_run_attempts(client, target.worker_id, args.run_id, args.pagination.page_size, cursor));
  // The returned attempt run IDs are cached for completions before any output, so every output
  // mode refreshes them, JSON included.
  completions::cache_attempt_run_ids(ctx.env(), ctx.run_context().environment, target.worker_id, response.attempts);

  switch (ctx.output_mode(args.output)) {
    case output::OutputMode::Json: {
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_record(out, response, "Failed to serialize workflow run attempts");
    }
    case output::OutputMode::Plain:
      // In plain mode, an empty list writes nothing and succeeds.
      return response.attempts.empty() ? Status() : ctx.write_stdout(render_attempts_plain(response.attempts));
    case output::OutputMode::Table:
      break;
  }
  // Only table mode gets here, because JSON and plain returned above. An empty result is noted on
  // stderr instead of printing an empty table.
  if (response.attempts.empty()) {
    (void)ctx.stderr_stream().write("No attempts found for this run.\n");
  } else {
    BRV_TRY_STATUS(ctx.write_stdout(render_attempts_table(response.attempts)));
  }
  // The continuation hint appears only in table mode and goes to stderr. The cursor comes from the
  // server, so it is sanitized before it is shown.
  if (response.next_cursor) {
    (void)ctx.stderr_stream().write(fmt::format("\nMore attempts are available. Use --cursor {} to continue.\n",
                                                output::sanitize_server_text(*response.next_cursor)));
  }
  return {};
}

Status cancel::run(Context& ctx, const Args& args) {
  BRV_TRY(RunsTarget target, resolve_runs_target(ctx, args.worker_id));
  // --yes skips the prompt. Declining returns success with no request sent and no output.
  if (!args.yes) {
    BRV_TRY(const bool confirmed, confirm_cancel(ctx, args.run_id));
    if (!confirmed) return {};
  }
  // The target is resolved before the prompt, so a bad worker ID fails before the user is asked
  // anything.
  const api::ApiClient client = runs_client(ctx, target);
  BRV_TRY(records::CancelWorkflowRunResponse response,
          api::cancel_workflow_run(client, target.worker_id, args.run_id, std::nullopt));

  switch (ctx.output_mode(args.output)) {
    case output::OutputMode::Json: {
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_record(out, response, "Failed to serialize cancelled workflow run");
    }
    case output::OutputMode::Plain:
      // Plain output is the run ID and its status separated by a tab, on one line.
      return ctx.write_stdout(output::sanitize_server_text(response.run.run_id) + "\t" +
                              output::sanitize_server_text(response.run.status) + "\n");
    case output::OutputMode::Table:
      break;
  }
  // A run that had already finished is shown as a warning, not an error, and the command still
  // succeeds.
  if (response.already_finished) {
    ctx.warning(cancel_result_message(response));
  } else {
    ctx.success(cancel_result_message(response));
  }
  return {};
}

}  // namespace brv::commands::apps::workflows::runs
