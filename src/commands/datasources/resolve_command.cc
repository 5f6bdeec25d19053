/*
 * Runs `brv datasources resolve`. It lists a database's data sources through the shared resolver,
 * then prints them as pretty JSON or as a two-column listing. When listing fails, a not-found
 * error is reworded to point the user at `brv datasources query`. In table form with exactly one
 * data source, a ready-to-run query command follows on standard error.
 */
#include "commands/datasources/resolve_command.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/shared/data_source_resolve.h"
#include "output/json_print.h"
#include "output/server_text.h"
#include "output/table.h"

namespace brv::commands::datasources {
namespace {

// Builds the JSON form {"data_sources": [{"id", "name"}, ...], "database_id"}. The array is empty
// when the database has none, and the order is that of the listing.
nlohmann::json resolve_output_value(const std::vector<shared::DataSourceRef>& refs, std::string_view database_id) {
  nlohmann::json sources = nlohmann::json::array();
  for (const shared::DataSourceRef& ref : refs) sources.push_back({{"id", ref.id}, {"name", ref.name}});
  return {{"data_sources", std::move(sources)}, {"database_id", std::string(database_id)}};
}

}  // namespace

CliError explain_missing_database(CliError error, std::string_view id) {
  if (!error.is_not_found() || error.hint()) return error;
  // The message uses `{0}` three times, each one the same `id`.
  return CliError::api_with_status(
      fmt::format("Could not find a database with ID `{0}`. `brv datasources resolve` takes a Brivel database ID. "
                  "If `{0}` is already a data source ID, query it directly with `brv datasources query {0}`.",
                  id),
      error.status());
}

Status run(Context& ctx, const ResolveArgs& args) {
  Result<std::vector<shared::DataSourceRef>> listed =
      shared::list_database_data_sources(ctx, args.brivel_version, args.id);
  if (!listed) return explain_missing_database(std::move(listed).error(), args.id);
  const std::vector<shared::DataSourceRef>& refs = listed.value();

  const output::OutputMode mode = ctx.output_mode(args.output);
  output::StdoutLock out = ctx.lock_stdout();
  if (mode == output::OutputMode::Json) {
    return output::write_json_pretty(out, resolve_output_value(refs, args.id), "Failed to serialize resolve output");
  }

  output::Listing listing{{"DATA SOURCE ID", "NAME"}, {}, output::CellPadding::Characters};
  for (const shared::DataSourceRef& ref : refs) listing.rows.push_back({ref.id, ref.name});
  output::ColorStream err = ctx.stderr_stream().stream();
  // The last argument is the text print_listing uses when there are no rows.
  BRV_TRY_STATUS(output::print_listing(out, err, mode, listing, fmt::format("Database {} has no data sources.", args.id)));

  // The hint goes to standard error, so standard output stays just the listing. A failed write of
  // the hint is ignored. The ID is sanitized because it came from the server.
  if (mode == output::OutputMode::Table && refs.size() == 1) {
    (void)err.write(fmt::format("\nQuery this data source with: brv datasources query {}\n",
                                output::sanitize_server_text(refs.front().id)));
  }
  return {};
}

}  // namespace brv::commands::datasources
