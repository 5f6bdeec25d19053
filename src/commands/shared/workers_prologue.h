#pragma once

// The steps the workers subcommands take before they call the internal API,
// each in one place: the worker ID, the credentials, the API client, the
// sign-in on demand, the workspace choice, the worker-name prompt and the
// token-only client. A subcommand runs the ones it needs, in its own order:
//
//   BRV_TRY(std::string worker_id, resolve_worker_id(ctx, args.worker_id));
//   BRV_TRY(api::ApiClient client, session_client(ctx));
//   ... requests ...
//   const output::OutputMode mode = ctx.output_mode(args.output);  // after the requests
//
// Every step reads the run's project file and environment from
// ctx.run_context() and returns its first error unchanged.

#include <optional>
#include <string>

#include "api/api_client.h"
#include "commands/context.h"
#include "config/session.h"
#include "error/result.h"

namespace brv::commands::shared {

// A project file made for another environment than the run's stops the
// subcommand before anything else runs; its read and parse errors stop it
// too. Every subcommand but `new` and `customblocks` starts with it
// (`availability` only while BRIVEL_WORKSPACE_ID is unset or empty).
Status check_workers_environment(Context& ctx);

// Standard input and standard error are both terminals: prompts, the
// browser sign-in, the workspace picker and the terminal UI may run.
// Standard output is not consulted, so results may go to a file or a pipe.
bool is_interactive(const Context& ctx);

// The worker ID: `worker_id` when given (it must be a dashed UUID, not a
// name), else the project file's `workerId` (same check), with the workers
// wording for a stored ID that is not one and for no ID at all.
Result<std::string> resolve_worker_id(Context& ctx, const std::optional<std::string>& worker_id);

// The credentials: base URL, workspace (`workspace_id` taken as given when
// present) and token. A missing workspace or token is an authentication
// error (exit status 4); nothing signs in here.
Result<config::ApiSession> resolve_session(Context& ctx,
                                           const std::optional<std::string>& workspace_id = std::nullopt);

// The internal API client of `session`, sending through a client of the
// context without a time limit and tracing with the context's tracer.
api::ApiClient new_client(const Context& ctx, config::ApiSession session);

// The credentials, then the client: the start of most subcommands.
Result<api::ApiClient> session_client(Context& ctx);

// What the sign-in on demand says before it opens the browser.
enum class SignInNotice {
  Silent,  // nothing (create, deploy)
  Warn,    // the warning "<authentication error> Starting login flow…" (tui)
};

// The credentials as resolve_session gives them; when that fails with an
// authentication error on an interactive terminal, the browser sign-in
// runs and the credentials are resolved once more, whose result is final.
// Other errors, and any error without a terminal, are returned unchanged.
Result<config::ApiSession> resolve_session_signing_in(Context& ctx, const std::optional<std::string>& workspace_id,
                                                      SignInNotice notice);

// The workspace to create in when it is ambiguous: none when
// BRIVEL_WORKSPACE_ID is set, when the project file names a workspace, when
// fewer than two workspaces of the environment are signed in, or without an
// interactive terminal; otherwise the one picked at the "Select a
// workspace" prompt. The project file's and the workspace cache's read
// errors, and a failed prompt, are returned.
Result<std::optional<std::string>> pick_workspace_if_ambiguous(Context& ctx);

// The name of a new worker, asked at the "Worker name" prompt with the
// current directory's name offered (Enter alone takes it, even when it is
// empty). Without an interactive terminal: the user error "A worker name is
// required to create a new worker." (hint: pass --name). A failed prompt is
// the I/O error "Prompt failed".
Result<std::string> require_worker_name(Context& ctx);

// A client from the token alone (BRIVEL_API_TOKEN, else the saved token of
// the resolved workspace) and the environment's web base URL.
Result<api::ApiClient> token_only_client(Context& ctx);

}  // namespace brv::commands::shared
