/*
 * Implements `workers databases attach`. run checks the workers environment and resolves the
 * worker ID and the session. It then turns the database argument into a data source ID and, unless
 * --yes is given, asks for confirmation through confirm_attach. Only after that does it build the
 * API client and call attach_database. A failure passes through hint_attach_error. On success,
 * print_result chooses between JSON, tab-separated plain text, and a success line with a data
 * source link, according to the output mode.
 */
#include <fmt/format.h>

#include "api/endpoint_calls.h"
#include "commands/shared/data_source_resolve.h"
#include "commands/workers/data_source_link.h"
#include "commands/workers/databases/confirm.h"
#include "commands/workers/databases/databases_command.h"
#include "commands/shared/workers_prologue.h"
#include "output/json_print.h"
#include "output/server_text.h"
#include "output/style.h"
#include "records/field_table.h"

namespace brv::commands::workers::databases::attach {
namespace {

// What `attach --json` prints.
struct AttachedDatabaseResult {
  std::string database_key;
  std::string collection_id;
};
// Maps the two fields to the camelCase JSON keys databaseKey and collectionId that --json prints.
BRV_DEFINE_RECORD(AttachedDatabaseResult,
    field<&Self::database_key>("databaseKey"),
    field<&Self::collection_id>("collectionId"));

// Json and Plain return directly from the switch; Table breaks out to the human success message
// and a dimmed link on stderr. Every server string is passed through sanitize_server_text before
// it is printed.
Status print_result(Context& ctx, output::OutputMode mode, const AttachedDatabaseResult& result,
                    std::string_view base_url) {
  switch (mode) {
    case output::OutputMode::Json: {
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_record(out, result, "Failed to serialize attached database result");
    }
    case output::OutputMode::Plain:
      return ctx.write_stdout(output::sanitize_server_text(result.database_key) + "\t" +
                              output::sanitize_server_text(result.collection_id) + "\n");
    case output::OutputMode::Table:
      break;
  }
  ctx.success("Database '" + output::sanitize_server_text(result.database_key) + "' attached");
  // The link is built from base_url and the returned collection ID, sanitized, and only then
  // passed to ctx.url_text.
  const std::string link =
      ctx.url_text(output::sanitize_server_text(data_source_url(base_url, result.collection_id)), true);
  (void)ctx.stderr_stream().write_pieces({output::style::kDim, "database: ", link, output::style::kReset, "\n"});
  return {};
}

}  // namespace

Result<bool> confirm_attach(Context& ctx, std::string_view database_key, std::string_view data_source_id,
                            std::string_view worker_id) {
  ctx.warning("This overwrites data in an existing Brivel database.");
  // The format arguments are positional, so {1}, the database key, appears twice: once in the
  // ownership sentence and once in the suggested detach command.
  const std::string explanation = fmt::format(
      "  Worker {0} takes control of it as '{1}'.\n"
      "  Every column the manifest declares is added and locked read-only in Brivel.\n"
      "  The sync then owns the rows: rows whose primary key the worker also produces\n"
      "  are overwritten, and in replace mode, the default, rows it does not produce\n"
      "  are deleted.\n"
      "  `brv workers databases detach {1}` releases the database, but\n"
      "  overwritten and deleted rows are not restored.",
      worker_id, database_key);
  (void)ctx.stderr_stream().write_pieces({output::style::kDim, explanation, output::style::kReset, "\n"});
  return ask_or_refuse(
      ctx, fmt::format("Attach data source {} to worker {} as '{}'?", data_source_id, worker_id, database_key),
      fmt::format("Attaching database '{}' requires confirmation.", database_key),
      "Use --yes to attach without confirmation in a non-interactive environment.");
}

// Errors that are not API errors, and errors that already carry a hint, come back unchanged, so an
// existing hint is never replaced. The 409 hint needs the exact substring "modified while
// attaching" in the message.
CliError hint_attach_error(CliError error, std::string_view data_source_id) {
  if (!error.is(CliError::Kind::Api) || error.hint()) return error;
  if (error.status() == 404) {
    return std::move(error).with_hint(
        fmt::format("Check that `{}` is a database in this workspace and that the worker and database share the "
                    "same workspace.",
                    data_source_id));
  }
  if (error.status() == 409 && error.message().find("modified while attaching") != std::string::npos) {
    return std::move(error).with_hint("Run the attach command again.");
  }
  return error;
}

// The data source is resolved before the prompt, so the prompt shows the real ID. The prompt comes
// before the client is built, so a declined prompt sends no attach request.
Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(config::ApiSession session, shared::resolve_session(ctx));
  // Copied here because the session is moved into the client further down.
  const std::string base_url = session.base_url;
  const output::OutputMode mode = ctx.output_mode(args.output);
  BRV_TRY(std::string data_source_id, shared::resolve_database_data_source(ctx, std::nullopt, args.database));
  if (!args.yes) {
    BRV_TRY(bool confirmed, confirm_attach(ctx, args.database_key, data_source_id, worker_id));
    // A declined prompt is not an error: the command returns an empty Status and prints nothing.
    if (!confirmed) return {};
  }
  const api::ApiClient client = shared::new_client(ctx, std::move(session));
  Result<records::AttachDatabaseResponse> attached =
      api::attach_database(client, worker_id, args.database_key, data_source_id);
  if (!attached) return hint_attach_error(std::move(attached).error(), data_source_id);
  // The key printed is the one the user typed; the collection ID is the one the server returned.
  return print_result(ctx, mode, AttachedDatabaseResult{args.database_key, attached->collection_id}, base_url);
}

}  // namespace brv::commands::workers::databases::attach
