/*
 * Each step hands the context's environment variables, credential store, run context, HTTP client
 * or prompt terminal to a config, api or output routine and returns its result.
 * resolve_session_signing_in adds the browser sign-in on top of resolve_session.
 * pick_workspace_if_ambiguous adds the picker on top of the workspace cache.
 */
#include "commands/shared/workers_prologue.h"

#include <filesystem>
#include <system_error>

#include "commands/api_session.h"
#include "commands/shared/sign_in_steps.h"
#include "commands/shared/workspace_picker.h"
#include "config/env.h"
#include "config/environment.h"
#include "config/project_file.h"
#include "config/session.h"
#include "config/workspaces_cache.h"
#include "output/prompt.h"
#include "text/utf8.h"

namespace brv::commands::shared {

namespace {

// Passed to the environment check along with the run's environment and project file.
constexpr std::string_view kRedeployCommand = "brv workers deploy";

}  // namespace

Status check_workers_environment(Context& ctx) {
  const config::RunContext& run = ctx.run_context();
  return config::check_workers_json_environment(run.environment, run.project_file, kRedeployCommand);
}

bool is_interactive(const Context& ctx) { return ctx.interactive(); }

Result<std::string> resolve_worker_id(Context& ctx, const std::optional<std::string>& worker_id) {
  const config::RunContext& run = ctx.run_context();
  return config::resolve_worker_id(ctx.env(), worker_id, run.project_file, config::kWorkersWorkerIdContext);
}

Result<config::ApiSession> resolve_session(Context& ctx, const std::optional<std::string>& workspace_id) {
  const config::RunContext& run = ctx.run_context();
  return config::resolve_api_session(ctx.env(), ctx.credentials(), run.environment, run.project_file, workspace_id);
}

api::ApiClient new_client(const Context& ctx, config::ApiSession session) {
  return api::new_api_client(std::move(session), ctx.http(), ctx.tracer());
}

Result<api::ApiClient> session_client(Context& ctx) {
  BRV_TRY(config::ApiSession session, resolve_session(ctx));
  return new_client(ctx, std::move(session));
}

Result<config::ApiSession> resolve_session_signing_in(Context& ctx, const std::optional<std::string>& workspace_id,
                                                      SignInNotice notice) {
  Result<config::ApiSession> session = resolve_session(ctx, workspace_id);
  // The tests short-circuit in this order, so is_interactive is consulted only after an
  // authentication error.
  if (session || !session.error().is(CliError::Kind::Auth) || !is_interactive(ctx)) return session;
  if (notice == SignInNotice::Warn) ctx.warning(session.error().message() + " Starting login flow\u2026");
  // A failed or expired login returns its own error, and the second resolve does not run.
  BRV_TRY_STATUS(shared::browser_login(ctx));
  return resolve_session(ctx, workspace_id);
}

Result<std::optional<std::string>> pick_workspace_if_ambiguous(Context& ctx) {
  using Choice = std::optional<std::string>;
  // Tested before the project file is read, so while the variable is set a broken project file is
  // not reported here.
  if (config::env_var_non_empty(ctx.env(), "BRIVEL_WORKSPACE_ID")) return Choice();
  const config::RunContext& run = ctx.run_context();
  BRV_TRY(auto project, run.project_file.record());
  // A workspace_id that is present but empty counts as naming none.
  if (project && project->workspace_id && !project->workspace_id->empty()) return Choice();
  BRV_TRY(auto entries, config::list_cached_workspaces(ctx.env(), run.environment));
  // The cache is read even without a terminal, so its read error is returned before interactivity
  // is tested.
  if (entries.size() < 2 || !is_interactive(ctx)) return Choice();
  BRV_TRY(std::string chosen,
          shared::pick_workspace(ctx.env(), run.environment, entries, ctx.prompt_terminal()));
  return Choice(std::move(chosen));
}

namespace {

// The last component of the current directory, invalid bytes replaced; empty
// when the directory cannot be read or its path has no last component.
std::string current_directory_name() {
  std::error_code failure;
  // The error_code overload reports failure instead of throwing; a root path such as "/" has an
  // empty filename and so gives an empty default.
  const std::filesystem::path current = std::filesystem::current_path(failure);
  if (failure) return {};
  return text::to_utf8_lossy(current.filename().native());
}

}  // namespace

Result<std::string> require_worker_name(Context& ctx) {
  // Tested first, so a non-interactive run never reads the current directory.
  if (!is_interactive(ctx)) {
    return error::user_error_with_hint("A worker name is required to create a new worker.",
                                       "Pass `--name <name>` for non-interactive use.");
  }
  output::TextInput input;
  input.prompt = "Worker name";
  input.default_value = current_directory_name();
  return output::input_text(input, ctx.prompt_terminal());
}

Result<api::ApiClient> token_only_client(Context& ctx) {
  return token_client_for(ctx);
}

}  // namespace brv::commands::shared
