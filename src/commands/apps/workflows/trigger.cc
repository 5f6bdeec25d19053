// The run of `apps workflows trigger`, with and without --wait.
#include "commands/apps/workflows/workflows_args.h"

#include <fmt/format.h>

#include "api/endpoint_calls.h"
#include "api/endpoint_catalogue.h"
#include "commands/apps/app_prologue.h"
#include "commands/apps/workflows/run_wait.h"
#include "commands/context.h"
#include "commands/shared/json_input.h"
#include "commands/shared/workers_prologue.h"
#include "completions/caches.h"
#include "error/cli_error.h"
#include "output/json_print.h"
#include "output/server_text.h"
#include "records/capabilities/capability_run.h"
#include "records/field_table.h"
#include "records/record_reader.h"

namespace brv::commands::apps::workflows::trigger {

// The JSON result of a waited trigger: all three members always written.
struct TriggerWaitResult {
  // Always present; status and run are filled only when the wait ended with a run record.
  std::string run_id;
  std::optional<std::string> status;
  std::optional<records::WorkflowRun> run;
};
BRV_DECLARE_RECORD(TriggerWaitResult);
BRV_DEFINE_RECORD(TriggerWaitResult,
                  field<&Self::run_id>("runId"),
                  field<&Self::status>("status"),
                  field<&Self::run>("run"));

namespace {

// The error message write_json_record reports for both the started and the waited JSON output.
constexpr std::string_view kSerializeRunFailed = "Failed to serialize workflow run";

// Prints a trigger that was not waited on: JSON writes the whole TriggerResult under the stdout
// lock, plain writes the bare run ID, and table writes a labelled "Run ID" line.
Status print_started(Context& ctx, output::OutputMode mode, const records::TriggerResult& started) {
  switch (mode) {
    case output::OutputMode::Json: {
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_record(out, started, kSerializeRunFailed);
    }
    case output::OutputMode::Plain:
      return ctx.write_stdout(output::sanitize_server_text(started.run_id) + "\n");
    case output::OutputMode::Table:
      // Table leaves the switch so the labelled line below is its output; every mode is listed, so
      // no value falls through unhandled.
      break;
  }
  return ctx.write_stdout("Run ID  " + output::sanitize_server_text(started.run_id) + "\n");
}

// run is empty when the wait produced no run record; plain then prints "-" and table "unknown" as
// the status.
Status print_waited(Context& ctx, output::OutputMode mode, const std::string& run_id,
                    const std::optional<records::WorkflowRun>& run) {
  switch (mode) {
    case output::OutputMode::Json: {
      // status starts null and copies the run's status only when a run exists, so JSON without a
      // run writes status and run as null.
      TriggerWaitResult result{run_id, std::nullopt, run};
      if (run) result.status = run->status;
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_record(out, result, kSerializeRunFailed);
    }
    case output::OutputMode::Plain:
      return ctx.write_stdout(fmt::format("{}\t{}\n", output::sanitize_server_text(run_id),
                                          run ? output::sanitize_server_text(run->status) : "-"));
    case output::OutputMode::Table:
      break;
  }
  return ctx.write_stdout(fmt::format("Run ID  {}\nStatus  {}\n", output::sanitize_server_text(run_id),
                                      run ? output::sanitize_server_text(run->status) : "unknown"));
}

}  // namespace

// Steps run in order: environment check, worker ID, JSON input, session, so bad input is reported
// before credentials are resolved. The trigger is a run_capability call whose result is decoded as
// a TriggerResult; a decode failure becomes a JSON error carrying the decoder's source.
Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(check_app_environment(ctx));
  BRV_TRY(const std::string worker_id, resolve_app_worker_id(ctx, args.worker_id));
  BRV_TRY(const nlohmann::json input, shared::read_json_input(ctx, args.data));
  BRV_TRY(config::ApiSession session, shared::resolve_session(ctx));
  const api::ApiClient client = shared::new_client(ctx, session);
  BRV_TRY(const records::RunCapabilityResponse response,
          api::run_capability(client, worker_id, args.workflow_key, input));
  auto read = records::from_value<records::TriggerResult>(response.result);
  if (!read) return CliError::json("Failed to parse trigger workflow response", read.error().to_source());
  const records::TriggerResult started = std::move(read).value();

  const config::Environment environment = ctx.run_context().environment;
  // The new run ID is cached for completion before anything is printed, so it stays completable
  // even if the wait later fails.
  completions::add_completion_id(ctx.env(), completions::CompletionIdKind::WorkflowRunIds, environment, worker_id,
                                 started.run_id);
  const output::OutputMode mode = ctx.output_mode(args.output);
  if (!args.wait) return print_started(ctx, mode, started);

  // Each poll builds a fresh client from ctx.http(limit), so a request is bounded by whatever
  // limit wait_for_run passes; no attempt is requested, so the server's default attempt is
  // returned.
  const PollRun poll = [&ctx, &session, &worker_id, &started](std::optional<std::chrono::milliseconds> limit)
      -> Result<records::WorkflowRun> {
    const api::ApiClient bounded = api::new_api_client(session, ctx.http(limit), ctx.tracer());
    Result<records::GetWorkflowRunResponse> response =
        api::get_workflow_run(bounded, worker_id, started.run_id, std::nullopt);
    if (response) return std::move(response->run);
    CliError error = std::move(response).error();
    // An answer that cannot be read or decoded is a response error, which
    // carries no hint.
    if (error.is(CliError::Kind::Network) && error.message() == api::endpoints::kGetWorkflowRun.spec.parse_failure) {
      return CliError::response_json(error.message(), error.source_ptr());
    }
    return error;
  };
  // The outcome is kept apart from the last run seen, so the run can be printed even when the wait
  // times out or fails.
  WaitResult waited = wait_for_run(ctx.clock(), poll, args.timeout,
                                   {started.run_id, worker_id, std::string(config::environment_text(environment))});
  // Caches the shown attempt (attemptRunId, else the latest) and the latest attempt for
  // completion.
  if (waited.run) {
    completions::add_attempt_run_ids(ctx.env(), environment, worker_id,
                                     waited.run->attempt_run_id.value_or(waited.run->latest_attempt_run_id),
                                     waited.run->latest_attempt_run_id);
  }
  // Output comes before the wait outcome is returned, so a failed wait still prints the run ID and
  // last status; a print failure is returned instead of the outcome.
  BRV_TRY_STATUS(print_waited(ctx, mode, started.run_id, waited.run));
  return std::move(waited.outcome);
}

}  // namespace brv::commands::apps::workflows::trigger
