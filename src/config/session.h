#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/env.h"
#include "config/environment.h"
#include "config/project_file.h"
#include "error/result.h"
#include "platform/credential_store.h"

// What every API command resolves before it talks to the platform: the base
// URL, the workspace and the bearer token, each from the environment
// variables, the project file, config.json and the saved credentials in a
// fixed order; plus the small decisions that sit on the same data (the
// sandbox note, the warnings after a new default workspace, the worker ID
// and environment checks of the project file). Nothing here contacts the
// network or writes a file.
namespace brv::config {

// The project file override: --workers-config-file / BRIVEL_WORKERS_CONFIG_FILE
// (or the apps config file); none means workers.json in the working directory.
using ProjectFileOverride = std::optional<std::filesystem::path>;

// The session of the chosen environment and workspace: everything an
// internal API client is built from (api::new_api_client takes it over).
struct ApiSession {
  std::string token;
  std::string base_url;  // the internal API base, without a trailing path
  std::string workspace_id;

  bool operator==(const ApiSession&) const = default;
};

// Where a workspace ID came from.
enum class WorkspaceSource {
  EnvironmentVariable,  // BRIVEL_WORKSPACE_ID
  ProjectFile,          // the project file's workspaceId
  ConfigDefault,        // the environment's default in config.json
};

struct ResolvedWorkspace {
  std::string id;
  WorkspaceSource source = WorkspaceSource::ConfigDefault;

  bool operator==(const ResolvedWorkspace&) const = default;
};

// Base URL (BRIVEL_BASE_URL, else the environment's web base), then the
// workspace (`explicit_workspace_id` taken unchanged when given, else
// resolve_workspace_id), then load_workspace_token from `tokens`. A
// workspace must resolve even when BRIVEL_API_TOKEN is set.
Result<ApiSession> resolve_api_session(const Env& env, platform::CredentialStore& tokens, Environment environment,
                                       const ProjectFile& project_file,
                                       const std::optional<std::string>& explicit_workspace_id = std::nullopt);

// BRIVEL_API_TOKEN when set (no workspace is resolved then), else the saved
// token of the resolved workspace.
Result<std::string> resolve_api_token(const Env& env, platform::CredentialStore& tokens, Environment environment,
                                      const ProjectFile& project_file);

// First match: BRIVEL_WORKSPACE_ID (unchecked); the project file's non-empty
// workspaceId (its read and parse errors are returned, a missing file is
// skipped); config.json's default for the environment, taken as stored even
// when empty. Otherwise the authentication error "No workspace selected.".
Result<ResolvedWorkspace> resolve_workspace_id(const Env& env, Environment environment,
                                               const ProjectFile& project_file);

// BRIVEL_API_TOKEN when set, else the workspace's token saved in `tokens`;
// none saved is the authentication error "No auth token found for the
// current workspace.".
Result<std::string> load_workspace_token(const Env& env, platform::CredentialStore& tokens,
                                         std::string_view workspace_id);

// The hint, followed by a line feed and the note on the agent sandbox when
// CODEX_CI is exactly "1" and CODEX_SANDBOX exactly "seatbelt".
std::string add_sandbox_note(const Env& env, std::string hint);
// The note itself (one line).
extern const char* const kSandboxNote;

// The warning "BRIVEL_API_TOKEN is set and takes precedence over saved
// credentials." when that variable is set; none otherwise.
std::optional<std::string> token_env_precedence_warning(const Env& env);

// "<name> (<id>)" when the environment's cached workspace of this ID has a
// non-empty name, else the ID. An unreadable workspaces.json counts as empty.
std::string describe_workspace(const Env& env, Environment environment, std::string_view workspace_id);

// The warning to show after `new_default` became the environment's default
// while BRIVEL_WORKSPACE_ID or the project file selects another workspace;
// none when nothing overrides it (an unreadable project file included).
std::optional<std::string> default_workspace_override_warning(const Env& env, Environment environment,
                                                              const ProjectFile& project_file,
                                                              std::string_view new_default);

// A project file made for another environment fails with a user error that
// names `deploy_command` ("brv workers deploy" or "brv apps deploy"); a
// missing file passes; its read and parse errors are returned.
Status check_workers_json_environment(Environment environment, const ProjectFile& project_file,
                                      std::string_view deploy_command);

// What a command family says when the worker ID cannot be taken from the
// project file.
struct WorkerIdContext {
  std::string_view label;         // the stored value, in the invalid-ID message
  std::string_view invalid_hint;  // hint for an invalid stored ID
  std::string_view missing_hint;  // hint when there is no ID at all
};
extern const WorkerIdContext kWorkersWorkerIdContext;
extern const WorkerIdContext kAppsWorkerIdContext;

// The explicit worker ID (checked to be an ID, not a name) when given, else
// the project file's workerId (checked to be a dashed UUID). An app-only
// project file points at the app's install page; no ID anywhere is an API
// error (exit code 5) naming the project file.
Result<std::string> resolve_worker_id(const Env& env, const std::optional<std::string>& explicit_worker_id,
                                      const ProjectFile& project_file, const WorkerIdContext& context);

// "<base>/apps/<appId>/install", with "?spaceId=<workspaceId>" when a
// workspace is given; values inserted as they are.
std::string format_app_install_url(std::string_view base_url, std::string_view app_id,
                                   const std::optional<std::string>& workspace_id);

}  // namespace brv::config
