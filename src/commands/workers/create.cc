#include "commands/workers/create.h"

#include "api/endpoint_calls.h"
#include "commands/shared/created_record.h"
#include "commands/shared/workers_prologue.h"
#include "commands/workers/worker_text.h"
#include "config/project_file.h"
#include "output/json_print.h"

namespace brv::commands::workers::create {

const char* const kExistingWorkerHint =
    "Delete workers.json to create a new worker, or run `brv workers deploy` to update the existing one.";

namespace {

// Whether the run's project file can take the new worker, before the
// platform is asked for anything. A file that already names a worker (even
// by an empty text) is kept: creating would orphan that worker's binding.
// And the new worker is named in the file once created, so a place the
// file could not be written at (tried by making a file there) is refused.
Status refuse_existing_worker_or_unwritable_file(const config::RunContext& run) {
  BRV_TRY(auto project, run.project_file.record());
  if (project && project->worker_id) {
    return error::api_error_with_hint("This directory already has a worker (" + *project->worker_id + ").",
                                      kExistingWorkerHint);
  }
  return run.project_file.check_writable();
}

}  // namespace

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  const config::RunContext& run = ctx.run_context();
  BRV_TRY_STATUS(refuse_existing_worker_or_unwritable_file(run));
  BRV_TRY(std::optional<std::string> workspace_id, shared::pick_workspace_if_ambiguous(ctx));
  BRV_TRY(config::ApiSession session, shared::resolve_session_signing_in(ctx, workspace_id, shared::SignInNotice::Silent));
  std::string name;
  if (args.name) {
    name = *args.name;
  } else {
    BRV_TRY(name, shared::require_worker_name(ctx));
  }

  const std::string session_workspace = session.workspace_id;
  const api::ApiClient client = shared::new_client(ctx, std::move(session));
  output::Spinner spinner = ctx.spinner("Creating worker...");
  BRV_TRY(records::CreateWorkerResponse response, api::create_worker(client, name, "source"));
  spinner.finish_and_clear();

  config::WorkersLocalConfig project;
  project.environment = run.environment;
  project.workspace_id = session_workspace;
  project.worker_id = response.worker.worker_id;
  BRV_TRY_STATUS(shared::write_created_record(ctx, project,
                                              {"worker", response.worker.worker_id, "brv workers deploy"}));

  const output::OutputMode mode = ctx.output_mode(args.output);
  if (mode == output::OutputMode::Json) {
    output::StdoutLock out = ctx.lock_stdout();
    return output::write_json_record(out, response.worker, "Failed to serialize worker");
  }
  if (mode == output::OutputMode::Plain) return ctx.write_stdout(tab_line(worker_summary_cells(response.worker)));
  ctx.success("Worker created");
  return {};
}

}  // namespace brv::commands::workers::create
