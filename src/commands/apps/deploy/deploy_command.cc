// `brv apps deploy`: the project in the current directory as a new build of
// an app, creating the app (and its project file) on the first deploy.
//
//   output mode; project file, its environment and generation
//   -> [new app: the project file's path checked for the write]
//   -> deploy session -> packed source -> workspace line
//   -> [new app: name and description, create, project file written]
//   -> build created, source uploaded, build completed with its streamed log
//   -> install link and result

#include "commands/apps/project_args.h"

#include <utility>

#include "api/endpoint_calls.h"
#include "api/presigned_upload.h"
#include "commands/apps/app_prologue.h"
#include "commands/apps/deploy/deploy_config.h"
#include "commands/apps/deploy/deploy_result.h"
#include "commands/apps/deploy/new_app_details.h"
#include "commands/context.h"
#include "commands/shared/created_record.h"
#include "commands/shared/deploy/build_stream.h"
#include "commands/shared/deploy/deploy_session.h"
#include "commands/shared/deploy/source_pack.h"
#include "commands/shared/workers_prologue.h"
#include "config/env.h"
#include "config/project_file.h"
#include "config/session.h"

namespace brv::commands::apps::deploy {

namespace {

constexpr const char* kAppBuildHint = "Fix the errors above, then run `brv apps deploy` again.";

// Creates the app and names it in a new project file at once, so the next
// deploy updates it even when this one fails later on. Returns its ID.
Result<std::string> create_app_and_project_file(Context& ctx, const api::ApiClient& client, const Args& args,
                                                const std::string& workspace_id) {
  BRV_TRY(NewAppDetails details, resolve_new_app_details(ctx, args.name, args.description));
  output::Spinner spinner = ctx.spinner("Creating app...");
  BRV_TRY(records::CreateAppResponse created,
          api::create_app(client, details.name,
                          details.description ? api::OptionalText(*details.description) : api::OptionalText()));
  spinner.finish_and_clear();

  const config::RunContext& run = ctx.run_context();
  config::WorkersLocalConfig project;
  project.environment = run.environment;
  project.workspace_id = workspace_id;
  project.app_id = created.app.id;
  BRV_TRY_STATUS(shared::write_created_record(ctx, project, {"app", created.app.id, "brv apps deploy"}));
  return std::move(created.app.id);
}

// Creates the build and uploads the archive to the target it names; the
// build's version.
Result<std::uint64_t> upload_app_build(Context& ctx, const api::ApiClient& client, const std::string& app_id,
                                       const archive::ArchiveFile& archive) {
  output::Spinner spinner = ctx.spinner("Uploading source...");
  BRV_TRY(records::CreateAppBuildResponse build, api::create_app_build(client, app_id));
  BRV_TRY_STATUS(api::upload_source_archive(client.http, build.source_upload.url, build.source_upload.fields,
                                            archive.fd()));
  spinner.finish_and_clear();
  return build.version;
}

// Completes the build and echoes its log; the last result line's build.
Result<records::AppBuildResult> run_app_build(Context& ctx, const api::ApiClient& client,
                                                   const std::string& app_id, std::uint64_t version) {
  output::Spinner spinner = ctx.spinner("Building app...");
  BRV_TRY(api::OpenResponse response, api::complete_app_build(client, app_id, version));
  spinner.finish_and_clear();

  output::StyledStream err = ctx.stderr_stream();
  shared::deploy::AppBuildStreamState state{err, "App", kAppBuildHint};
  BRV_TRY_STATUS(shared::deploy::follow_build_stream(
      [&response](std::string& chunk) { return response.read_chunk(chunk); },
      [&state](std::string_view line) { return shared::deploy::handle_app_build_stream_line(line, state); }));
  if (!state.outcome.succeeded()) return error::api_error_with_hint("App build failed.", kAppBuildHint);
  return *state.outcome.result;
}

}  // namespace

Status run(Context& ctx, const Args& args) {
  const output::OutputMode mode = ctx.output_mode(args.output);
  const config::RunContext& run = ctx.run_context();
  BRV_TRY(const std::optional<config::WorkersLocalConfig> project, run.project_file.record());
  BRV_TRY_STATUS(check_app_environment(ctx));
  BRV_TRY(std::optional<std::string> app_id, check_app_deploy_config(project, args.name, args.description));
  // A new app is named in the project file once created: a place the file
  // could not be written at (tried by making a file there) is refused
  // before the platform is asked for anything.
  if (!app_id) BRV_TRY_STATUS(run.project_file.check_writable());

  BRV_TRY(shared::deploy::DeploySession deploy_session, shared::deploy::resolve_deploy_session(ctx));
  BRV_TRY(const archive::ArchiveFile archive,
          shared::deploy::pack_app_source(args.no_git, run.project_file.path(), config::temp_directory(ctx.env()),
                                          [&ctx](std::string message) { return ctx.spinner(std::move(message)); }));
  const std::string workspace_id = deploy_session.session.workspace_id;
  const std::string base_url = deploy_session.session.base_url;
  shared::deploy::print_deploy_workspace(ctx, workspace_id, deploy_session.picked_workspace_id);
  const api::ApiClient client = shared::new_client(ctx, std::move(deploy_session.session));

  if (!app_id) {
    BRV_TRY(app_id, create_app_and_project_file(ctx, client, args, workspace_id));
  }
  BRV_TRY(const std::uint64_t version, upload_app_build(ctx, client, *app_id, archive));
  BRV_TRY(const records::AppBuildResult build, run_app_build(ctx, client, *app_id, version));

  const std::string install_url = config::format_app_install_url(base_url, *app_id, workspace_id);
  return print_app_deploy_result(ctx, *app_id, build, install_url, mode);
}

}  // namespace brv::commands::apps::deploy
