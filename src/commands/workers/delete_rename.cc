/*
 * Deletes or renames a worker with one API call each, after the shared workers environment check
 * and resolution of the worker ID. Deletion asks first unless `--yes` is given, and it asks only
 * on an interactive terminal. Both commands then print in the chosen output mode: a JSON object, a
 * plain line on stdout, or a success message.
 */
#include "commands/workers/delete_rename.h"

#include <nlohmann/json.hpp>

#include "api/endpoint_calls.h"
#include "commands/shared/workers_prologue.h"
#include "commands/workers/worker_text.h"
#include "output/json_print.h"
#include "output/prompt.h"
#include "output/server_text.h"

namespace brv::commands::workers {

Result<bool> confirmation_read_error(Result<bool> answer) {
  if (answer) return answer;
  return CliError::io("Failed to read confirmation", std::move(answer).error().source_ptr());
}

namespace delete_ {

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(config::ApiSession session, shared::resolve_session(ctx));
  // With `--yes` there is no question. Without it, a non-interactive run fails with the
  // cannot-confirm error before any client is built or any request is sent.
  if (!args.yes) {
    if (!shared::is_interactive(ctx)) return output::cannot_confirm_error();
    BRV_TRY(bool confirmed, confirmation_read_error(
                                output::confirm("Delete worker " + worker_id + "?", false, ctx.prompt_terminal())));
    // Declining returns success with no output, and the worker is left untouched.
    if (!confirmed) return {};
  }
  // The session is moved into the client only after confirmation, so a declined prompt never opens
  // a client.
  const api::ApiClient client = shared::new_client(ctx, std::move(session));
  BRV_TRY_STATUS(api::delete_worker(client, worker_id));

  // The output mode is read only after the delete succeeded. A failed request returns its error
  // without printing anything else.
  const output::OutputMode mode = ctx.output_mode(args.output);
  if (mode == output::OutputMode::Json) {
    output::StdoutLock out = ctx.lock_stdout();
    // JSON output is the single object `{"worker_id": <id>}`, written while stdout is locked.
    return output::write_json_pretty(out, nlohmann::json{{"worker_id", worker_id}}, "Failed to serialize response");
  }
  if (mode == output::OutputMode::Plain) return ctx.write_stdout(worker_id + "\n");
  ctx.success("Worker deleted");
  return {};
}

}  // namespace delete_

namespace rename {

std::string renamed_line(const records::Worker& worker) {
  return tab_line({worker.worker_id, worker.name, worker.space_id, worker.created_at, worker.updated_at});
}

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  // `session_client` resolves the session and builds the client in one step, because there is no
  // prompt to come before it.
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  BRV_TRY(records::RenameWorkerResponse response, api::rename_worker(client, worker_id, args.name));

  const output::OutputMode mode = ctx.output_mode(args.output);
  if (mode == output::OutputMode::Json) {
    output::StdoutLock out = ctx.lock_stdout();
    return output::write_json_record(out, response.worker, "Failed to serialize worker");
  }
  if (mode == output::OutputMode::Plain) return ctx.write_stdout(renamed_line(response.worker));
  // The new name comes from the server's answer, not from `args.name`, and it is sanitized before
  // it reaches the terminal.
  ctx.success("Worker renamed to '" + output::sanitize_server_text(response.worker.name) + "'");
  return {};
}

}  // namespace rename

}  // namespace brv::commands::workers
