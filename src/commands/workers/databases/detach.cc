/*
 * Implements `workers databases detach`, which picks the binding either by manifest key or by the
 * --data-source database; the argument rules make these two exclusive. run checks the environment
 * and resolves the worker and the session. It resolves the data source only when one was given,
 * and confirms unless --yes is set. It then sends detach_database naming exactly one target.
 * Errors pass through hint_detach_error. The result combines the server's reply with the local
 * label and is printed by print_result according to the output mode.
 */
#include <fmt/format.h>

#include "api/endpoint_calls.h"
#include "commands/shared/data_source_resolve.h"
#include "commands/workers/databases/confirm.h"
#include "commands/workers/databases/databases_command.h"
#include "commands/shared/workers_prologue.h"
#include "output/json_print.h"
#include "output/server_text.h"
#include "records/field_table.h"

namespace brv::commands::workers::databases::detach {
namespace {

// What `detach --json` prints.
struct DetachedDatabaseResult {
  std::string database_key;
  std::string collection_id;
  // Taken from the server reply; when it is false, the human message adds that the database was
  // already trashed or deleted.
  bool released = false;
};
BRV_DEFINE_RECORD(DetachedDatabaseResult,
    field<&Self::database_key>("databaseKey"),
    field<&Self::collection_id>("collectionId"),
    field<&Self::released>("released"));

// Plain mode prints the key, the collection ID and released as the literal words true or false,
// tab separated; Table mode prints only a success line.
Status print_result(Context& ctx, output::OutputMode mode, const DetachedDatabaseResult& result) {
  const std::string key = output::sanitize_server_text(result.database_key);
  switch (mode) {
    case output::OutputMode::Json: {
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_record(out, result, "Failed to serialize detached database result");
    }
    case output::OutputMode::Plain:
      return ctx.write_stdout(key + "\t" + output::sanitize_server_text(result.collection_id) + "\t" +
                              (result.released ? "true" : "false") + "\n");
    case output::OutputMode::Table:
      break;
  }
  ctx.success(result.released ? "Database '" + key + "' detached"
                              : "Database '" + key + "' detached; database was already trashed or deleted");
  return {};
}

}  // namespace

Result<bool> confirm_detach(Context& ctx, std::string_view label, std::string_view worker_id) {
  return ask_or_refuse(
      ctx,
      fmt::format("Detach database '{}' from worker {}? The database and its data stay in place.", label, worker_id),
      fmt::format("Detaching database '{}' requires confirmation.", label),
      "Use --yes to detach without confirmation in a non-interactive environment.");
}

// Applies only to API errors with status 409 whose message contains the marker; every other error
// is returned unchanged.
CliError hint_detach_error(CliError error) {
  if (error.is(CliError::Kind::Api) && error.status() == 409 &&
      error.message().find("DynamoConditionalCheckError") != std::string::npos) {
    return std::move(error).with_hint(
        "The database binding changed while this command was running. Run the detach command again.");
  }
  return error;
}

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(config::ApiSession session, shared::resolve_session(ctx));
  // The label used in the prompts and as the fallback key. It is the manifest key when one was
  // given, otherwise the raw --data-source text. The argument rules require one of the two.
  const std::string label = args.database_key ? *args.database_key : args.data_source.value_or("");
  std::optional<std::string> data_source_id;
  if (args.data_source) {
    // Resolved before the prompt, so a bad ID or link fails without asking anything.
    BRV_TRY(data_source_id, shared::resolve_database_data_source(ctx, std::nullopt, *args.data_source));
  }
  if (!args.yes) {
    BRV_TRY(bool confirmed, confirm_detach(ctx, label, worker_id));
    if (!confirmed) return {};
  }
  const api::ApiClient client = shared::new_client(ctx, std::move(session));
  // The key only without a data source: the body names one target.
  const std::optional<std::string> key = data_source_id ? std::nullopt : args.database_key;
  Result<records::DetachDatabaseResponse> detached = api::detach_database(
      client, worker_id, key ? api::OptionalText(*key) : std::nullopt,
      data_source_id ? api::OptionalText(*data_source_id) : std::nullopt);
  if (!detached) return hint_detach_error(std::move(detached).error());
  // The server's databaseKey is used when present. Otherwise the label is used, and with
  // --data-source that label is the data source argument, not a manifest key.
  DetachedDatabaseResult result{detached->database_key.value_or(label), detached->collection_id, detached->released};
  return print_result(ctx, ctx.output_mode(args.output), result);
}

}  // namespace brv::commands::workers::databases::detach
