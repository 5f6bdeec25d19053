/*
 * Fetches one worker from the service and prints it in the chosen output mode. run checks the
 * environment, resolves the worker ID, opens a session client and calls get_worker, in that order.
 * JSON mode writes the record under a stdout lock, plain mode the single line from worker_line,
 * and any other mode the labelled block from worker_details.
 */
#include "commands/workers/get.h"

#include "api/endpoint_calls.h"
#include "commands/shared/workers_prologue.h"
#include "commands/workers/worker_text.h"
#include "output/json_print.h"

namespace brv::commands::workers::get {

std::string worker_details(const records::Worker& worker) {
  return label_lines({{"ID", worker.worker_id},
                      {"Name", worker.name},
                      {"Space ID", worker.space_id},
                      {"Created at", worker.created_at},
                      {"Updated at", worker.updated_at},
                      {"Updated by", updated_by_text(worker)}},
                     13);
}

std::string worker_line(const records::Worker& worker) {
  return tab_line({worker.worker_id, worker.name, worker.space_id, worker.created_at, worker.updated_at,
                   updated_by_text(worker)});
}

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  // Resolved before any client is made, so a worker ID that cannot be found ends the command
  // before a request is sent.
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  BRV_TRY(records::GetWorkerResponse response, api::get_worker(client, worker_id));

  const output::OutputMode mode = ctx.output_mode(args.output);
  if (mode == output::OutputMode::Json) {
    output::StdoutLock out = ctx.lock_stdout();
    return output::write_json_record(out, response.worker, "Failed to serialize worker");
  }
  return ctx.write_stdout(mode == output::OutputMode::Plain ? worker_line(response.worker)
                                                            : worker_details(response.worker));
}

}  // namespace brv::commands::workers::get
