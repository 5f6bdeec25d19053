// The runs of `apps workflows pause` and `resume`.
#include "commands/apps/workflows/workflows_args.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "api/endpoint_calls.h"
#include "commands/apps/app_prologue.h"
#include "commands/context.h"
#include "commands/shared/workers_prologue.h"
#include "output/json_print.h"

namespace brv::commands::apps::workflows {

namespace {

// Sets the workflow capability's disabled flag, then reports the key; the
// service's answer is read and dropped.
Status set_workflow_paused(Context& ctx, const pause::Args& args, bool paused) {
  // The environment is checked first, so a bad setup fails before any worker lookup or request.
  BRV_TRY_STATUS(check_app_environment(ctx));
  BRV_TRY(std::string worker_id, resolve_app_worker_id(ctx, args.worker_id));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  // The workflow is addressed as a capability of kind "workflow"; pausing sets disabled to true
  // and resuming sets it to false.
  BRV_TRY_STATUS(api::set_capability_disabled(client, worker_id, args.workflow_key, "workflow", paused));

  // JSON mode prints the state, so pausing "nightly" gives {"key": "nightly", "paused": true}.
  // Plain mode prints only the key. Table mode leaves the switch and ends with the success
  // message.
  switch (ctx.output_mode(args.output)) {
    case output::OutputMode::Json: {
      output::StdoutLock out = ctx.lock_stdout();
      return output::write_json_pretty(out, nlohmann::json{{"key", args.workflow_key}, {"paused", paused}},
                                       "Failed to serialize workflow pause state");
    }
    case output::OutputMode::Plain:
      return ctx.write_stdout(args.workflow_key + "\n");
    case output::OutputMode::Table:
      break;
  }
  ctx.success(paused ? fmt::format("Paused workflow '{}'", args.workflow_key)
                     : fmt::format("Resumed workflow '{}'", args.workflow_key));
  return {};
}

}  // namespace

// The only difference between the two runs is the flag passed on.
Status run(Context& ctx, const Pause& command) { return set_workflow_paused(ctx, command.args, true); }

Status run(Context& ctx, const Resume& command) { return set_workflow_paused(ctx, command.args, false); }

}  // namespace brv::commands::apps::workflows
