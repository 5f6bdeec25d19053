/*
 * Resolves what API commands need from several sources in a fixed precedence. For the workspace it
 * tries BRIVEL_WORKSPACE_ID, then the project file's workspaceId, then config.json's default for
 * the environment; for the token it tries BRIVEL_API_TOKEN, then the credential store's entry for
 * that workspace. The project file is reached only through ProjectFile::record, so it is read at
 * most once per run, and its read or parse error surfaces wherever a step needs the record. The
 * same data drives the override warning, the environment check and worker ID resolution.
 */
#include "config/session.h"

#include "config/global_config.h"
#include "config/project_file.h"
#include "config/workspaces_cache.h"
#include "ids/id_args.h"
#include "text/utf8.h"

namespace brv::config {
namespace {

constexpr const char* kApiTokenVar = "BRIVEL_API_TOKEN";
constexpr const char* kWorkspaceIdVar = "BRIVEL_WORKSPACE_ID";
constexpr const char* kDefaultProjectFile = "workers.json";

// The project file as messages show it: the override (invalid bytes
// replaced) or "workers.json".
std::string project_file_display(const ProjectFileOverride& project_file) {
  // Unlike resolve_worker_id, which falls back to workers.json for a path that is not valid UTF-8,
  // this replaces the invalid bytes and still shows the override.
  if (!project_file) return kDefaultProjectFile;
  return text::to_utf8_lossy(project_file->native());
}

}  // namespace

// Appended on its own line by add_sandbox_note to the hints of the authentication errors below.
const char* const kSandboxNote =
    "The seatbelt sandbox policy is active, which may be blocking keychain access. This command may work if run "
    "outside the sandbox. Alternatively, the user can log in with `BRIVEL_KEYRING=0 brv login` and set "
    "BRIVEL_KEYRING=0 via shell_environment_policy in their Codex config. See: "
    "https://github.com/openai/codex/blob/main/docs/config.md#shell_environment_policy";

const WorkerIdContext kWorkersWorkerIdContext{
    "worker ID in workers.json",
    "Run `brv workers deploy` to recreate workers.json, or update/remove the invalid worker ID manually.",
    "Run `brv workers deploy` first, or pass a worker ID explicitly.",
};

const WorkerIdContext kAppsWorkerIdContext{
    "worker ID in the selected app config",
    "Run `brv apps deploy` to recreate the selected app config, or update/remove the invalid worker ID manually.",
    "Run `brv apps deploy` first, or provide a worker ID explicitly.",
};

Result<ApiSession> resolve_api_session(const Env& env, platform::CredentialStore& tokens, Environment environment,
                                       const ProjectFile& project_file,
                                       const std::optional<std::string>& explicit_workspace_id) {
  ApiSession credentials;
  credentials.base_url = web_base_url(env, environment);
  // An explicit workspace skips every resolution source, so neither the variable, the project file
  // nor config.json is consulted.
  if (explicit_workspace_id) {
    credentials.workspace_id = *explicit_workspace_id;
  } else {
    BRV_TRY(ResolvedWorkspace workspace, resolve_workspace_id(env, environment, project_file));
    credentials.workspace_id = std::move(workspace.id);
  }
  // load_workspace_token checks BRIVEL_API_TOKEN first, so with that variable set the store is not
  // read, though the workspace above still had to resolve.
  BRV_TRY(credentials.token, load_workspace_token(env, tokens, credentials.workspace_id));
  return credentials;
}

Result<std::string> resolve_api_token(const Env& env, platform::CredentialStore& tokens, Environment environment,
                                      const ProjectFile& project_file) {
  // Returning before any workspace is resolved means a set token works even when no workspace is
  // selected anywhere.
  if (auto token = env_var_non_empty(env, kApiTokenVar)) return *token;
  BRV_TRY(ResolvedWorkspace workspace, resolve_workspace_id(env, environment, project_file));
  return load_workspace_token(env, tokens, workspace.id);
}

Result<ResolvedWorkspace> resolve_workspace_id(const Env& env, Environment environment,
                                               const ProjectFile& project_file) {
  if (auto id = env_var_non_empty(env, kWorkspaceIdVar)) {
    return ResolvedWorkspace{std::move(*id), WorkspaceSource::EnvironmentVariable};
  }
  // A read or parse error of an existing project file stops resolution here instead of falling
  // through to config.json; a missing file gives none and does fall through.
  BRV_TRY(auto project, project_file.record());
  // An empty workspaceId counts as absent, whereas config.json's stored value is returned even
  // when it is empty.
  if (project && project->workspace_id && !project->workspace_id->empty()) {
    return ResolvedWorkspace{*project->workspace_id, WorkspaceSource::ProjectFile};
  }
  BRV_TRY(GlobalConfig config, read_config_json(env));
  auto it = config.default_workspace_ids.find(std::string(environment_text(environment)));
  if (it != config.default_workspace_ids.end()) return ResolvedWorkspace{it->second, WorkspaceSource::ConfigDefault};
  return error::auth_error("No workspace selected.",
                           add_sandbox_note(env, "Run `brv login` first, or set BRIVEL_WORKSPACE_ID."));
}

Result<std::string> load_workspace_token(const Env& env, platform::CredentialStore& tokens,
                                         std::string_view workspace_id) {
  if (auto token = env_var_non_empty(env, kApiTokenVar)) return *token;
  // A failing store load is returned as it is; only a successful load with no saved token becomes
  // the authentication error.
  BRV_TRY(auto saved, tokens.load_token(workspace_id));
  if (saved) return std::move(*saved);
  return error::auth_error("No auth token found for the current workspace.",
                           add_sandbox_note(env, "Run `brv login` first, or set BRIVEL_API_TOKEN."));
}

std::string add_sandbox_note(const Env& env, std::string hint) {
  if (env_var_unicode(env, "CODEX_CI") == "1" && env_var_unicode(env, "CODEX_SANDBOX") == "seatbelt") {
    hint += '\n';
    hint += kSandboxNote;
  }
  return hint;
}

std::optional<std::string> token_env_precedence_warning(const Env& env) {
  if (!env_var_non_empty(env, kApiTokenVar)) return std::nullopt;
  return "BRIVEL_API_TOKEN is set and takes precedence over saved credentials.";
}

std::string describe_workspace(const Env& env, Environment environment, std::string_view workspace_id) {
  // Any failure to read the workspaces cache falls back to the bare ID, so a missing or unreadable
  // cache never fails a warning.
  if (auto cache = read_workspaces_json(env)) return workspace_label(*cache, environment, workspace_id);
  return std::string(workspace_id);
}

std::optional<std::string> default_workspace_override_warning(const Env& env, Environment environment,
                                                              const ProjectFile& project_file,
                                                              std::string_view new_default) {
  // The variable outranks the project file, so when it is set the file is never looked at; a
  // variable equal to the new default needs no warning.
  if (auto from_env = env_var_non_empty(env, kWorkspaceIdVar)) {
    if (*from_env == new_default) return std::nullopt;
    const std::string shown = describe_workspace(env, environment, *from_env);
    return "Default workspace set to " + describe_workspace(env, environment, new_default) +
           ", but BRIVEL_WORKSPACE_ID is set to " + shown + ". Commands will use " + shown +
           " until the variable is unset.";
  }
  const auto& project = project_file.record();
  // A missing or unreadable project file yields no warning rather than an error.
  if (!project || !*project) return std::nullopt;
  const auto& id = (*project)->workspace_id;
  if (!id || id->empty() || *id == new_default) return std::nullopt;
  const std::string file = project_file_display(project_file.path());
  const std::string shown = describe_workspace(env, environment, *id);
  return "Default workspace set to " + describe_workspace(env, environment, new_default) + ", but " + file +
         " selects " + shown + ". Commands in this project will use " + shown + " until " + file +
         " is updated or removed.";
}

Status check_workers_json_environment(Environment environment, const ProjectFile& project_file,
                                      std::string_view deploy_command) {
  BRV_TRY(auto project, project_file.record());
  // A missing file passes; otherwise the hint offers --env with the file's own environment, or
  // deleting the worker and the file before running deploy_command.
  if (!project || project->environment == environment) return {};
  const std::string path = project_file_display(project_file.path());
  const std::string file_env(environment_text(project->environment));
  const std::string message = path + " was created for the \"" + file_env + "\" environment, but you are using \"" +
                              std::string(environment_text(environment)) + "\".";
  const std::string hint = "Use `--env " + file_env +
                           "` to target this config's environment. To redeploy in the selected environment, "
                           "delete the worker and " +
                           path + ", then run `" + std::string(deploy_command) + "`.";
  return error::user_error_with_hint(message, hint);
}

Result<std::string> resolve_worker_id(const Env& env, const std::optional<std::string>& explicit_worker_id,
                                      const ProjectFile& project_file, const WorkerIdContext& context) {
  if (explicit_worker_id) {
    // An explicit ID goes through the argument check, while a stored one below goes through the
    // project file check with the family's label and hint.
    BRV_TRY_STATUS(ids::check_worker_id_arg(*explicit_worker_id));
    return *explicit_worker_id;
  }
  BRV_TRY(auto project, project_file.record());
  if (project && project->worker_id) {
    BRV_TRY_STATUS(ids::check_project_file_id(*project->worker_id, context.label, context.invalid_hint));
    return *project->worker_id;
  }
  // Reached only when the file has an appId but no workerId; the install URL uses the file's own
  // environment, not the run's.
  if (project && project->app_id) {
    const std::string url = format_app_install_url(web_base_url(env, project->environment), *project->app_id,
                                                   project->workspace_id);
    return error::user_error_with_hint("This command doesn't support apps deployed by this version of brv yet.",
                                       "Open " + url + " to install the app. Setup asks for its secrets.");
  }
  std::string file = kDefaultProjectFile;
  const std::optional<std::filesystem::path>& path = project_file.path();
  // A path that is not valid UTF-8 is replaced by workers.json in the message instead of being
  // shown lossily.
  if (path && text::is_valid_utf8(path->native())) file = path->native();
  return error::api_error_with_hint(
      "No worker ID found. Provide a worker ID or run from a directory with " + file + ".",
      std::string(context.missing_hint));
}

std::string format_app_install_url(std::string_view base_url, std::string_view app_id,
                                   const std::optional<std::string>& workspace_id) {
  std::string url(base_url);
  url += "/apps/";
  url += app_id;
  url += "/install";
  // The workspace goes under the query key spaceId; for example, base B, app a1 and workspace w1
  // give B/apps/a1/install?spaceId=w1.
  if (workspace_id) url += "?spaceId=" + *workspace_id;
  return url;
}

}  // namespace brv::config
