/*
 * Carries out the sync trigger in three branches chosen by the arguments: a local run through the
 * injected LocalRun, a preview that asks the platform for one dry-run page, or a force run
 * followed by a database-link lookup. The hidden dry-run and force-run spellings are mapped onto
 * trigger Args and then take the same path. Each branch writes according to the context's output
 * mode. JSON or plain output goes to standard output. Otherwise a success line and styled details
 * go to standard error, and preview objects go through the pager.
 */
#include "commands/workers/sync/trigger.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "api/endpoint_calls.h"
#include "commands/workers/exec/local_exec.h"
#include "commands/shared/workers_prologue.h"
#include "commands/workers/sync/sync_lookups.h"
#include "commands/workers/sync/sync_output.h"
#include "json/read_value.h"
#include "json/text_writer.h"
#include "json/value_writer.h"
#include "output/json_print.h"
#include "output/pager.h"
#include "output/server_text.h"
#include "output/style.h"
#include "records/capabilities/capability_run.h"
#include "records/record_writer.h"

namespace brv::commands::workers::sync::trigger {
namespace {

constexpr std::string_view kFormatFailed = "Failed to format response";

// The paged text: each object as pretty JSON, one blank line between them,
// C1 controls escaped (the pager shows it on a terminal).
std::string objects_text(const std::vector<records::SyncDryRunObject>& objects) {
  std::string text;
  for (const records::SyncDryRunObject& object : objects) {
    // Puts a separator before every object but the first, so two objects A and B give "A\n\nB\n".
    if (!text.empty()) text += "\n";
    Result<std::string> pretty = records::to_pretty(object);
    // An object that fails to format adds only its newline, and no error is reported.
    if (pretty) {
      json::escape_c1_controls(*pretty);
      text += *pretty;
    }
    text += "\n";
  }
  return text;
}

Status show_preview(Context& ctx, const Args& args, const records::SyncDryRunResponse& result,
                    output::OutputMode mode) {
  if (mode == output::OutputMode::Json) {
    output::StdoutLock out = ctx.lock_stdout();
    // JSON mode writes the whole response record, including objects, done and next context.
    return output::write_json_record(out, result, kFormatFailed);
  }
  if (mode == output::OutputMode::Plain) {
    // Plain mode writes the response as one compact JSON line.
    Result<std::string> line = records::to_compact(result);
    if (!line) return CliError::json(std::string(kFormatFailed), line.error().source_ptr());
    return ctx.write_stdout(*line + "\n");
  }

  ctx.success(fmt::format("Preview for '{}': {} object(s) fetched, done: {}", args.key, result.objects.size(),
                          result.done ? "yes" : "no"));
  output::StyledStream err = ctx.stderr_stream();
  // The collection ID comes from the server, so it is sanitized before it reaches the terminal.
  if (result.collection_id) {
    (void)err.write_pieces({output::style::kDim, "database: ", output::sanitize_server_text(*result.collection_id),
                            output::style::kReset, "\n"});
  }
  // Prints the next context as compact JSON inside single quotes so it can be pasted back into
  // --context for the following page.
  if (!result.done) {
    (void)err.write_pieces({output::style::kDim, "hint:", output::style::kReset, " pass --context '",
                            json::to_compact_text(result.next_context), "' to fetch the next page\n"});
  }
  // With no objects the pager is not started; the summary and hints above are the whole output.
  if (result.objects.empty()) return {};
  output::StdoutLock out = ctx.lock_stdout();
  // Standard output stays locked while the pager runs. A pager failure becomes an output error.
  if (IoStatus shown = output::spawn_pager(objects_text(result.objects), ctx.output_env(), out); !shown) {
    return error::write_output_error(std::move(shown).error());
  }
  return {};
}

Status show_force_run(Context& ctx, const Args& args, const std::optional<std::string>& link,
                      output::OutputMode mode) {
  if (mode == output::OutputMode::Json) {
    // databaseLink is null when the lookup found no link. triggered is always true here because an
    // unsuccessful trigger has already returned.
    const nlohmann::json result{{"databaseLink", link ? nlohmann::json(*link) : nlohmann::json(nullptr)},
                                {"key", args.key},
                                {"triggered", true}};
    output::StdoutLock out = ctx.lock_stdout();
    return output::write_json_pretty(out, result, "Failed to serialize response");
  }
  // Plain mode prints only the key.
  if (mode == output::OutputMode::Plain) return ctx.write_stdout(args.key + "\n");

  ctx.success(fmt::format("Triggered capability '{}'", args.key));
  if (link) {
    output::StyledStream err = ctx.stderr_stream();
    (void)err.write_pieces(
        {output::style::kDim, "database: ", stderr_link_text(ctx, *link), output::style::kReset, "\n"});
  }
  return {};
}

}  // namespace

Result<nlohmann::json> parse_context(const std::optional<std::string>& context) {
  // An absent context becomes JSON null, which is what both the dry run and the local run receive.
  if (!context) return nlohmann::json(nullptr);
  json::ReadResult<nlohmann::json> value = json::parse_value(*context, json::Input::Text);
  if (!value) return CliError::json("Invalid JSON in --context", value.error().to_source());
  return std::move(value).value();
}

Args from_dry_run(const DryRunArgs& args) {
  Args out;
  out.key = args.key;
  out.worker_id = args.worker_id;
  out.context = args.context;
  // A dry run always previews. from_force_run leaves preview false, so it takes the force-run
  // branch.
  out.preview = true;
  return out;
}

Args from_force_run(const ForceRunArgs& args) {
  Args out;
  out.key = args.key;
  out.worker_id = args.worker_id;
  // Context, local and the dotenv fields keep their defaults.
  return out;
}

Status run(Context& ctx, const Args& args, const LocalRun& local_run) {
  if (args.local) {
    // The local branch returns before the worker ID and session are resolved, so a local run needs
    // neither.
    BRV_TRY(nlohmann::json input, parse_context(args.context));
    return local_run(args.key, input, args.dotenv, args.no_dotenv);
  }

  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  // The mode is computed once and shared by both remote branches.
  const output::OutputMode mode = ctx.output_mode(args.output);

  if (args.preview) {
    // The context is parsed only after the worker ID and session resolve, so those errors are
    // reported before invalid JSON.
    BRV_TRY(nlohmann::json context, parse_context(args.context));
    BRV_TRY(records::SyncDryRunResponseWrapper response,
            api::dry_run_sync_capability(client, worker_id, args.key, context));
    return show_preview(ctx, args, response.result, mode);
  }

  BRV_TRY(records::SyncForceRunResponse response, api::trigger_sync(client, worker_id, args.key));
  if (!response.success) return error::api_error("Failed to trigger sync: the platform reported no success.");
  // A failed lookup only means the output shows no database link; the trigger itself has already
  // succeeded.
  const std::optional<std::string> link = find_sync_database_link(client, client.base_url, worker_id, args.key);
  return show_force_run(ctx, args, link, mode);
}

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  // Binds the local run to exec_capability_locally. The lambda captures ctx by reference and is
  // used only within this call.
  const LocalRun local_run = [&ctx](const std::string& key, const nlohmann::json& input,
                                    const std::optional<std::filesystem::path>& dotenv, bool no_dotenv) -> Status {
    return exec::exec_capability_locally(ctx, key, input, dotenv, no_dotenv);
  };
  return run(ctx, args, local_run);
}

}  // namespace brv::commands::workers::sync::trigger

namespace brv::commands::workers::sync {

// Both hidden spellings go through trigger::run(ctx, args), so they also get the environment
// check.
Status run(Context& ctx, const DryRunArgs& args) { return trigger::run(ctx, trigger::from_dry_run(args)); }

Status run(Context& ctx, const ForceRunArgs& args) { return trigger::run(ctx, trigger::from_force_run(args)); }

}  // namespace brv::commands::workers::sync
