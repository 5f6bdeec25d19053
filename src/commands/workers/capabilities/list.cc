/*
 * Lists a worker's capabilities. run prints them as a JSON array or, through print_listing, in
 * plain or table form. capabilities_listing builds that listing's headers and rows in the order
 * the service sent them.
 */
#include "commands/workers/capabilities/list.h"

#include <algorithm>

#include "api/endpoint_calls.h"
#include "commands/shared/workers_prologue.h"
#include "output/json_print.h"

namespace brv::commands::workers::capabilities::list {
namespace {

bool has_definition_id(const records::Capability& capability) {
  // True only when the capability has a state and that state carries a definition ID.
  return capability.state && capability.state->definition_id;
}

}  // namespace

output::Listing capabilities_listing(const std::vector<records::Capability>& capabilities, bool with_definitions) {
  // The DEFINITION ID column appears only when it is asked for and at least one capability has an
  // ID; for an empty list any_of is false, so the column is left out.
  with_definitions = with_definitions && std::any_of(capabilities.begin(), capabilities.end(), has_definition_id);
  output::Listing listing{{"TYPE", "KEY"}, {}, output::CellPadding::Characters};
  if (with_definitions) listing.headers.emplace_back("DEFINITION ID");
  listing.rows.reserve(capabilities.size());
  for (const records::Capability& capability : capabilities) {
    std::vector<std::string>& row = listing.rows.emplace_back();
    row.push_back(capability.tag);
    row.push_back(capability.key);
    // A row without an ID gets an empty cell, so every row matches the header count; e.g. with two
    // capabilities and one ID, both rows have three cells.
    if (with_definitions) row.push_back(has_definition_id(capability) ? *capability.state->definition_id : "");
  }
  return listing;
}

Status run(Context& ctx, const Args& args) {
  // The environment check and the worker ID come before the client and the request, so a missing
  // or bad ID fails without contacting the service.
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  BRV_TRY(records::ListCapabilitiesResponse response, api::list_capabilities(client, worker_id));

  output::StdoutLock out = ctx.lock_stdout();
  const output::OutputMode mode = ctx.output_mode(args.output);
  if (mode == output::OutputMode::Json) {
    return output::write_json_record(out, response.capabilities, "Failed to serialize capabilities");
  }
  // The plain form is kind and key only.
  const output::Listing listing = capabilities_listing(response.capabilities, mode == output::OutputMode::Table);
  output::ColorStream err = ctx.stderr_stream().stream();
  return output::print_listing(out, err, mode, listing, "No capabilities found for this worker.");
}

}  // namespace brv::commands::workers::capabilities::list
