/*
 * Lists the workspace's workers. run checks the environment, opens a session client and calls
 * list_workers. It then writes either the JSON record or the table from workers_listing; for the
 * table, print_listing is given standard error and the message for an empty list.
 */
#include "commands/workers/list.h"

#include "api/endpoint_calls.h"
#include "commands/shared/workers_prologue.h"
#include "commands/workers/worker_text.h"
#include "output/json_print.h"

namespace brv::commands::workers::list {

output::Listing workers_listing(const std::vector<records::Worker>& workers) {
  output::Listing listing{{"ID", "NAME", "CREATED", "UPDATED", "UPDATED BY"}, {}, output::CellPadding::Characters};
  // One row per worker, reserved up front and kept in the service's order.
  listing.rows.reserve(workers.size());
  for (const records::Worker& worker : workers) listing.rows.push_back(worker_summary_cells(worker));
  return listing;
}

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  BRV_TRY(records::ListWorkersResponse response, api::list_workers(client));

  output::StdoutLock out = ctx.lock_stdout();
  const output::OutputMode mode = ctx.output_mode(args.output);
  if (mode == output::OutputMode::Json) {
    return output::write_json_record(out, response.workers, "Failed to serialize workers");
  }
  output::ColorStream err = ctx.stderr_stream().stream();
  return output::print_listing(out, err, mode, workers_listing(response.workers), "No workers found in this workspace.");
}

}  // namespace brv::commands::workers::list
