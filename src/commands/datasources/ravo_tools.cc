/*
 * Runs the two Ravo alpha commands. Each one first passes the experiment check, so a disabled
 * experiment makes no request. It then posts its arguments to one public API tool through
 * call_public_api_tool, reads the reply into a record and hands that record to the printers of
 * subset_report. A reply that does not read as the expected record becomes a JSON error that names
 * what failed, and nothing is printed.
 */
#include "commands/datasources/ravo_tools.h"

#include <nlohmann/json.hpp>

#include "commands/public_api_session.h"
#include "commands/shared/data_source_resolve.h"
#include "commands/datasources/subset_report.h"
#include "config/experiments.h"
#include "error/cli_error.h"
#include "public_api/request.h"
#include "public_api/response.h"

namespace brv::commands::datasources {

Status require_ravo_experiment(const Context& ctx) {
  BRV_TRY(config::EnabledExperiments enabled, config::load_enabled_experiments(ctx.env()));
  if (enabled.contains(config::experiment_name(config::ExperimentId::Ravo))) return {};
  return error::user_error_with_hint("This command is part of the Ravo alpha.",
                                     "Run `brv experiments enable ravo`, or set BRIVEL_CLI_EXPERIMENTS=ravo.");
}

Result<nlohmann::json> call_public_api_tool(Context& ctx, std::string_view tool, const nlohmann::json& arguments,
                                            const std::optional<std::string>& version) {
  // A failure to build the client (token, version or base URL) is returned before any request is
  // sent.
  BRV_TRY(PublicApiClient api, public_api_client_for(ctx, version));
  return api.send_json("POST", "/v1/tools/" + std::string(tool), arguments, "Failed to parse the tool result");
}

Status run(Context& ctx, const CreateFromRavoArgs& args) {
  BRV_TRY_STATUS(require_ravo_experiment(ctx));
  nlohmann::json arguments = {{"parent_page_id", args.parent}, {"table_id", args.table_id}};
  // The idempotency key is left out of the request body entirely when none was given.
  if (args.idempotency_key) arguments["idempotency_key"] = *args.idempotency_key;
  BRV_TRY(nlohmann::json answer,
          call_public_api_tool(ctx, "create_database_from_ravo_table", arguments, args.brivel_version));
  json::ReadResult<records::CreatedDatabase> database = records::created_database_from_value(answer);
  // A reply of the wrong shape fails here, carrying the reader's source description, before
  // anything reaches standard output.
  if (!database) return CliError::json("Failed to parse the created database", database.error().to_source());

  const output::OutputMode mode = ctx.output_mode(args.output);
  {
    // The stdout lock lives in its own scope, so it is released before the success line below is
    // written.
    output::StdoutLock out = ctx.lock_stdout();
    BRV_TRY_STATUS(print_created_database(out, *database, mode));
  }
  // Only the table form gets a success line, which keeps Plain and Json output to the record
  // alone. `created` is false when the tool found an existing database instead of making one.
  if (mode == output::OutputMode::Table) {
    ctx.success(database->created ? "Created the database" : "The table already has a database; showing it");
  }
  return {};
}

Status run_list_subsets(Context& ctx, const ListSubsetsArgs& args) {
  BRV_TRY_STATUS(require_ravo_experiment(ctx));
  const nlohmann::json arguments = {{"data_source_id", args.data_source_id}};
  BRV_TRY(nlohmann::json answer, call_public_api_tool(ctx, "get_data_source_subsets", arguments, args.brivel_version));
  json::ReadResult<records::DataSourceSubsets> subsets = records::data_source_subsets_from_value(answer);
  if (!subsets) return CliError::json("Failed to parse the data source subsets", subsets.error().to_source());
  output::StdoutLock out = ctx.lock_stdout();
  // The lock is held for the printer's whole write, so the output is not interleaved.
  return print_data_source_subsets(out, *subsets, ctx.output_mode(args.output));
}

}  // namespace brv::commands::datasources
