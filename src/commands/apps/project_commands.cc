// The runs of `apps link` and `apps setup`.
#include "commands/apps/project_args.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "api/endpoint_calls.h"
#include "commands/apps/app_prologue.h"
#include "commands/context.h"
#include "commands/shared/workers_prologue.h"
#include "commands/shared/workspace_picker.h"
#include "config/project_file.h"
#include "output/json_print.h"
#include "platform/atomic_write.h"

namespace brv::commands::apps {

// Writes a new app-ID project file; no request is sent. The file is created
// exclusively and appears whole: an existing one is never touched.
Status link::run(Context& ctx, const Args& args) {
  const config::RunContext& run = ctx.run_context();
  // With no project file path in the run context, the file goes to "app.json", relative to the
  // working directory; the same path text appears in every message and is passed to the
  // serializer.
  const std::filesystem::path path = run.project_file.path().value_or("app.json");
  const std::string path_text = path.string();
  // The workspace is resolved and the record serialized before any file is created, so a failure
  // in either step leaves nothing on disk.
  BRV_TRY(std::string workspace_id, shared::select_workspace_id(ctx.env(), run.environment,
                                                                          args.workspace_id, ctx.prompt_terminal()));
  config::WorkersLocalConfig record;
  record.environment = run.environment;
  record.workspace_id = std::move(workspace_id);
  record.app_id = args.app_id;
  BRV_TRY(std::string bytes, config::serialize_workers_local_config(record, path_text));

  // create_file_whole reports which step failed: a write failure and a create failure get
  // different messages, and only the create failure mentions that the file may already exist.
  if (auto failed = platform::create_file_whole(path, bytes)) {
    if (failed->step == platform::CreateFailure::Step::Write) {
      return CliError::io("Failed to write " + path_text, failed->error.source());
    }
    return CliError::io("Failed to create " + path_text + " (it may already exist)", failed->error.source());
  }
  ctx.success("Linked app in " + path_text);
  return {};
}

Status setup::run(Context& ctx, const Args& args) {
  // Each step returns its error at once, so the install request is sent only after the environment
  // check, the worker resolution and the session client have all succeeded.
  BRV_TRY_STATUS(check_app_environment(ctx));
  BRV_TRY(std::string worker_id, resolve_app_worker_id(ctx, args.worker_id));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  BRV_TRY_STATUS(api::install_app_resources(client, worker_id));

  // JSON prints {"workerId": ...}, plain prints the bare worker ID and a line feed, and only table
  // mode falls through to the success message.
  switch (ctx.output_mode(args.output)) {
    case output::OutputMode::Json: {
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_pretty(out, nlohmann::json{{"workerId", worker_id}},
                                       "Failed to serialize app installation result");
    }
    case output::OutputMode::Plain:
      return ctx.write_stdout(worker_id + "\n");
    case output::OutputMode::Table:
      break;
  }
  ctx.success(fmt::format("Installed app resources for worker '{}'", worker_id));
  return {};
}

}  // namespace brv::commands::apps
