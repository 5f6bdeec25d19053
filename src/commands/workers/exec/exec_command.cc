// `brv workers exec KEY`: runs one capability of a worker on the platform
// (its result, or with --stream its log lines as they come) or, with
// --local, in the project on this machine.

#include "commands/workers/exec_args.h"

#include <nlohmann/json.hpp>

#include "api/endpoint_calls.h"
#include "commands/workers/exec/exec_stream.h"
#include "commands/shared/json_input.h"
#include "commands/workers/exec/local_exec.h"
#include "commands/shared/workers_prologue.h"
#include "output/json_print.h"

namespace brv::commands::workers::exec {

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  if (args.local) {
    BRV_TRY(nlohmann::json input, shared::read_json_input(ctx, args.data));
    return exec_capability_locally(ctx, args.key, input, args.dotenv, args.no_dotenv);
  }

  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(config::ApiSession session, shared::resolve_session(ctx));
  BRV_TRY(nlohmann::json input, shared::read_json_input(ctx, args.data));
  const api::ApiClient client = shared::new_client(ctx, std::move(session));

  if (args.stream) {
    BRV_TRY(api::OpenResponse response, api::run_capability_stream(client, worker_id, args.key, input));
    return read_exec_stream(ctx, response);
  }
  BRV_TRY(records::RunCapabilityResponse response, api::run_capability(client, worker_id, args.key, input));
  output::StdoutLock out = ctx.lock_stdout();
  return output::write_json_pretty(out, response.result, "Failed to format result");
}

}  // namespace brv::commands::workers::exec
