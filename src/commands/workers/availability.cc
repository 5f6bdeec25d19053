/*
 * Formats and prints the answer to the Workers availability request. run builds a session client,
 * makes the one request and prints the response. It prints a JSON record, one tab-separated line,
 * or four label rows.
 */
#include "commands/workers/availability.h"

#include "api/endpoint_calls.h"
#include "commands/shared/workers_prologue.h"
#include "commands/workers/worker_text.h"
#include "config/env.h"
#include "output/json_print.h"

namespace brv::commands::workers::availability {

std::string availability_rows(const records::WorkersAvailabilityResponse& response) {
  // 28 is the label width given to label_lines; the longest label, "Custom blocks availability",
  // has 26 characters, so every label fits.
  return label_lines(
      {{"Workers availability", std::string(records::to_text(response.workers_availability))},
       {"Can create Worker", response.can_create_worker ? "yes" : "no"},
       {"Custom blocks availability", std::string(records::to_text(response.custom_blocks_availability))},
       {"Membership type", std::string(records::to_text(response.membership_type))}},
      28);
}

std::string availability_line(const records::WorkersAvailabilityResponse& response) {
  // The plain line spells the create flag true/false, where the rows say yes/no.
  return tab_line({std::string(records::to_text(response.workers_availability)),
                   response.can_create_worker ? "true" : "false",
                   std::string(records::to_text(response.custom_blocks_availability)),
                   std::string(records::to_text(response.membership_type))});
}

Status run(Context& ctx, const Args& args) {
  // Availability may be asked for another workspace than the project's.
  if (!config::env_var_non_empty(ctx.env(), "BRIVEL_WORKSPACE_ID")) BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  BRV_TRY(records::WorkersAvailabilityResponse response, api::get_workers_availability(client));

  const output::OutputMode mode = ctx.output_mode(args.output);
  // Only the JSON form takes the stdout lock here; the other two forms are built as one string and
  // handed to ctx.write_stdout.
  if (mode == output::OutputMode::Json) {
    output::StdoutLock out = ctx.lock_stdout();
    return output::write_json_record(out, response, "Failed to serialize Workers availability");
  }
  return ctx.write_stdout(mode == output::OutputMode::Plain ? availability_line(response)
                                                            : availability_rows(response));
}

}  // namespace brv::commands::workers::availability
