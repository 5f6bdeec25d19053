/*
 * Deploys the project in the current directory. It reads the project file, resolves the deploy
 * session and workspace, and builds the artifacts locally. It then either updates the recorded
 * worker or creates a new one and records it in the project file. After that it uploads the
 * archive (and the manifest, if there is one), runs the server-side build for source uploads, and
 * fetches the resulting capabilities and database links. For an update, the previous capabilities
 * and links are read first, so the summary can show what changed and the database-release question
 * can be asked before any changing request.
 */
#include "commands/workers/deploy/deploy_flow.h"

#include <algorithm>
#include <utility>

#include "api/endpoint_calls.h"
#include "api/presigned_upload.h"
#include "commands/shared/created_record.h"
#include "commands/shared/deploy/build_stream.h"
#include "commands/workers/deploy/database_release.h"
#include "commands/shared/deploy/deploy_session.h"
#include "commands/workers/deploy/local_build.h"
#include "commands/shared/workers_prologue.h"
#include "workers_ui/tasks/webhook_urls.h"

namespace brv::commands::workers::deploy {

using shared::deploy::DeployArtifacts;
using shared::deploy::DeploySession;
using shared::deploy::WorkerBuildStreamState;
using shared::deploy::follow_build_stream;
using shared::deploy::handle_worker_build_stream_line;
using shared::deploy::print_deploy_workspace;
using shared::deploy::resolve_deploy_session;

// This is shown both when the build log points at runs and as the hint of the "Worker build
// failed." error.
const char* const kRunsHint =
    "Run `brv workers runs list` to see recent runs, or `brv workers runs logs <run-id>` to view logs.";

namespace {

// Where the archive (and the manifest) go, as the create or update answer says.
struct UploadTargets {
  std::string url;
  api::UploadFields fields;
  // Absent when the server offered no manifest target. `upload_artifacts` refuses a manifest in
  // that case.
  std::optional<records::WorkerArtifactUpload> manifest_upload;
};

// Used after the deploy to decide whether the new database links are worth fetching.
bool has_sync(const std::vector<records::Capability>& capabilities) {
  return std::any_of(capabilities.begin(), capabilities.end(),
                     [](const records::Capability& c) { return c.tag == records::capability_kind::kSync; });
}

Result<UploadTargets> update_existing(Context& ctx, const api::ApiClient& client, const std::string& worker_id,
                                      std::string_view upload_type) {
  output::Spinner spinner = ctx.spinner("Updating worker...");
  BRV_TRY(records::UpdateWorkerResponse response, api::update_worker(client, worker_id, upload_type));
  spinner.finish_and_clear();
  // The update answer carries the same upload targets as a create, so both paths feed
  // `upload_artifacts` alike.
  return UploadTargets{std::move(response.url), std::move(response.fields), std::move(response.manifest_upload)};
}

// The new worker's ID and its upload targets; the project file then names it.
// The file's place was tried before the build, but the build, the
// production install and the name prompt may have changed it since (a
// folder removed, a link or a directory put in the file's place): it is
// tried again right before the create, which cannot be undone.
Result<std::pair<std::string, UploadTargets>> create_new(Context& ctx, const api::ApiClient& client,
                                                         const DeployOptions& options, std::string_view upload_type,
                                                         const std::string& workspace_id) {
  std::string name;
  if (options.name) {
    name = *options.name;
  } else {
    // Without `--name`, the name comes from `require_worker_name`, which may prompt. The
    // writability check below therefore runs after any prompt.
    BRV_TRY(name, shared::require_worker_name(ctx));
  }
  BRV_TRY_STATUS(ctx.run_context().project_file.check_writable());
  output::Spinner spinner = ctx.spinner("Creating worker...");
  BRV_TRY(records::CreateWorkerResponse response, api::create_worker(client, name, upload_type));
  spinner.finish_and_clear();

  const config::RunContext& run = ctx.run_context();
  config::WorkersLocalConfig project;
  project.environment = run.environment;
  project.workspace_id = workspace_id;
  project.worker_id = response.worker.worker_id;
  // The worker exists on the server before this write. If the write fails, its error is returned
  // even though the create succeeded.
  BRV_TRY_STATUS(shared::write_created_record(ctx, project,
                                              {"worker", response.worker.worker_id, "brv workers deploy"}));

  // The ID is moved out only after it has been copied into the project record above.
  return std::make_pair(std::move(response.worker.worker_id),
                        UploadTargets{std::move(response.url), std::move(response.fields),
                                      std::move(response.manifest_upload)});
}

Status upload_artifacts(Context& ctx, const api::ApiClient& client, const DeployArtifacts& artifacts,
                        const UploadTargets& targets) {
  // The check runs before any upload, so nothing reaches the server when the manifest has nowhere
  // to go.
  if (artifacts.manifest && !targets.manifest_upload) {
    return error::api_error_with_hint("The server did not provide an upload target for the worker manifest.",
                                      "Update the target Brivel environment before deploying this alpha worker.");
  }
  {
    output::Spinner spinner = ctx.spinner(artifacts.is_bundle ? "Uploading bundle..." : "Uploading source...");
    // The archive is sent from its file descriptor to the presigned URL with the form fields the
    // server gave.
    BRV_TRY_STATUS(api::upload_source_archive(client.http, targets.url, targets.fields, artifacts.archive.fd()));
    spinner.finish_and_clear();
  }
  // The manifest goes second and only after the archive succeeded. The target test is repeated
  // only to guard the dereference.
  if (artifacts.manifest && targets.manifest_upload) {
    output::Spinner spinner = ctx.spinner("Uploading manifest...");
    BRV_TRY_STATUS(api::upload_source_archive_bytes(client.http, targets.manifest_upload->url,
                                                    targets.manifest_upload->fields, *artifacts.manifest));
    spinner.finish_and_clear();
  }
  return {};
}

// The server-side build with its log; the deploy run ID, when the result names one.
Result<std::optional<std::string>> build_on_server(Context& ctx, const api::ApiClient& client,
                                                   const std::string& worker_id) {
  output::Spinner spinner = ctx.spinner("Building worker...");
  BRV_TRY(api::OpenResponse response, api::build_worker(client, worker_id));
  // The spinner covers only opening the build request. It is cleared before the log is streamed to
  // stderr.
  spinner.finish_and_clear();

  output::StyledStream out = ctx.stderr_stream();
  WorkerBuildStreamState state{out, "Worker", kRunsHint};
  // Chunks are read from the open response. Each complete line goes to the handler, which prints
  // it and records the outcome in `state`.
  BRV_TRY_STATUS(follow_build_stream([&](std::string& chunk) { return response.read_chunk(chunk); },
                                     [&](std::string_view line) { return handle_worker_build_stream_line(line, state); }));
  // The stream must have ended with a result whose `ok` is set. Because `||` short-circuits,
  // `result` is only read once `succeeded()` holds.
  if (!state.outcome.succeeded() || !state.outcome.result->ok) {
    return error::api_error_with_hint("Worker build failed.", kRunsHint);
  }
  // The run ID may be absent, and the capability fetch then gets no run ID.
  return state.outcome.result->run_id;
}

}  // namespace

Status check_deploy_config(const std::optional<config::WorkersLocalConfig>& project,
                           const std::optional<std::string>& name) {
  // All three must hold. A project file that names no worker still accepts `--name`, because that
  // run creates a worker.
  if (project && name && project->worker_id) {
    return error::api_error_with_hint(
        "Cannot use --name when updating an existing worker.",
        "Remove --name to update, or pass --workers-config-file <path> to create a new worker with a different "
        "config file.");
  }
  return {};
}

Result<std::optional<DeploySummary>> deploy_project(Context& ctx, const DeployOptions& options) {
  // A new worker is named in the project file once created: a place the
  // file could not be written at (tried by making a file there) is refused
  // before the platform is asked for anything or the long build starts
  // (create_new tries it again after the build).
  const config::ProjectFile& project_file = ctx.run_context().project_file;
  // No project file yields nullopt, and the deploy then creates a worker.
  BRV_TRY(std::optional<config::WorkersLocalConfig> project, project_file.record());
  std::optional<std::string> existing_worker_id;
  if (project && project->worker_id) existing_worker_id = project->worker_id;
  // Only a create writes the project file, so an update skips this check.
  if (!existing_worker_id) BRV_TRY_STATUS(project_file.check_writable());

  BRV_TRY(DeploySession deploy_session, resolve_deploy_session(ctx));
  const std::string workspace_id = deploy_session.session.workspace_id;
  const std::string base_url = deploy_session.session.base_url;
  print_deploy_workspace(ctx, workspace_id, deploy_session.picked_workspace_id);
  const api::ApiClient client = shared::new_client(ctx, std::move(deploy_session.session));

  // This runs after the session is resolved and the workspace is printed, so a `--name` conflict
  // is reported after that output.
  BRV_TRY_STATUS(check_deploy_config(project, options.name));

  // The local build sees only the environment, a spinner factory and a warning sink, not the whole
  // context.
  const LocalBuildIo io{ctx.env(), [&ctx](std::string message) { return ctx.spinner(std::move(message)); },
                        [&ctx](std::string_view message) { ctx.warning(message); }};
  BRV_TRY(DeployArtifacts artifacts, build_deploy_artifacts(options.local_build, options.no_git, io));
  // "bundle" for a locally built production bundle and "source" otherwise. The same string goes to
  // both create and update.
  const std::string_view upload_type = artifacts.is_bundle ? "bundle" : "source";

  DeploySummary summary;
  summary.base_url = base_url;
  summary.is_update = existing_worker_id.has_value();
  if (existing_worker_id) {
    // The previous capabilities and database links are read before anything changes, to serve the
    // summary diff and the release question.
    BRV_TRY(records::ListCapabilitiesResponse listed, api::list_capabilities(client, *existing_worker_id));
    summary.previous_capabilities = std::move(listed.capabilities);
    summary.previous_database_links = sync::fetch_sync_collections(client, base_url, *existing_worker_id);
    // The question is asked only when the worker already has linked databases and `--yes` was not
    // given.
    if (!options.yes && !summary.previous_database_links.empty()) {
      BRV_TRY(bool go_on, confirm_database_release(ctx, summary.previous_database_links, *existing_worker_id));
      // Declining returns an empty summary before the update request, so nothing on the server has
      // changed.
      if (!go_on) return std::optional<DeploySummary>();
    }
  }

  UploadTargets targets;
  if (existing_worker_id) {
    summary.worker_id = *existing_worker_id;
    BRV_TRY(targets, update_existing(ctx, client, summary.worker_id, upload_type));
  } else {
    BRV_TRY(auto created, create_new(ctx, client, options, upload_type, workspace_id));
    summary.worker_id = std::move(created.first);
    targets = std::move(created.second);
  }

  BRV_TRY_STATUS(upload_artifacts(ctx, client, artifacts, targets));

  std::optional<std::string> deploy_run_id;
  // A bundle was already built locally, so it skips the server build, and `deploy_run_id` stays
  // empty.
  if (!artifacts.is_bundle) {
    BRV_TRY(deploy_run_id, build_on_server(ctx, client, summary.worker_id));
  }

  records::FetchAndSaveCapabilitiesResponse fetched;
  {
    output::Spinner spinner = ctx.spinner("Fetching capabilities...");
    // The run ID is passed only when the server build reported one. The bundle flag tells the
    // server what was uploaded.
    BRV_TRY(fetched, api::fetch_and_save_capabilities(
                         client, summary.worker_id,
                         deploy_run_id ? api::OptionalText(*deploy_run_id) : api::OptionalText(), artifacts.is_bundle));
    spinner.finish_and_clear();
  }
  // Webhook URLs are filled in place from the base URL the fetch returned, the workspace and the
  // worker ID, before the capabilities move into the summary.
  workers_ui::tasks::fill_webhook_urls(fetched.capabilities, fetched.webhook_base_url, workspace_id, summary.worker_id);
  summary.current_capabilities = std::move(fetched.capabilities);
  // Without a sync, the current links stay empty. Any previous links then show as removed in the
  // summary.
  if (has_sync(summary.current_capabilities)) {
    summary.current_database_links = sync::fetch_sync_collections(client, base_url, summary.worker_id);
  }
  return std::optional<DeploySummary>(std::move(summary));
}

}  // namespace brv::commands::workers::deploy
