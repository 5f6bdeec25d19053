/*
 * Resolves an ID the user has into the ID of one data source through the public API. A direct GET
 * of the data source is tried first. Only a 404 sends the ID down the database path, which lists
 * that database's data sources and accepts exactly one. The database step builds its own client
 * from the context, with the version taken from the argument, else the environment. The batched
 * variant lets a join target's first GET travel in the caller's batch and finishes any database
 * step alone.
 */
#include "commands/shared/data_source_resolve.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "config/env.h"
#include "config/environment.h"
#include "error/cli_error.h"
#include "public_api/api_version.h"
#include "public_api/request.h"
#include "public_api/response.h"
#include "text/path_segment.h"

namespace brv::commands::shared {
namespace {

// This message is handed to send_json for a database body that cannot be parsed.
constexpr std::string_view kDatabaseParseFailed = "Failed to parse the database response";

// A missing or non-string member gives an empty string, so odd entries yield refs with empty
// fields instead of failing.
std::string string_member(const nlohmann::json& value, const char* name) {
  const auto found = value.find(name);
  if (found == value.end() || !found->is_string()) return {};
  return found->get<std::string>();
}

// Both fetch_data_source and add_data_source_fetch build their request here, so the direct and
// batched fetches are the same GET.
public_api::PublicApiRequest data_source_request(const PublicApiClient& api, std::string_view data_source_id) {
  return api.request("GET", "/v1/data_sources/" + text::percent_encode_path_segment(data_source_id));
}

}  // namespace

DataSourceRef data_source_ref_from_value(const nlohmann::json& value) {
  if (!value.is_object()) return {};
  return {string_member(value, "id"), string_member(value, "name")};
}

std::vector<DataSourceRef> data_source_refs_from_values(const nlohmann::json& values) {
  std::vector<DataSourceRef> refs;
  if (!values.is_array()) return refs;
  refs.reserve(values.size());
  for (const nlohmann::json& value : values) refs.push_back(data_source_ref_from_value(value));
  return refs;
}

// For example, name "Tasks" and ID "abc" give "Tasks (abc)"; an empty name gives " (abc)".
std::vector<std::string> format_data_source_choices(const std::vector<DataSourceRef>& refs) {
  std::vector<std::string> choices;
  choices.reserve(refs.size());
  for (const DataSourceRef& ref : refs) choices.push_back(ref.name + " (" + ref.id + ")");
  return choices;
}

Result<api::OpenResponse> fetch_data_source(const PublicApiClient& api, std::string_view data_source_id) {
  return api.send(data_source_request(api, data_source_id));
}

Result<std::vector<DataSourceRef>> list_database_data_sources(Context& ctx, const std::optional<std::string>& version,
                                                              std::string_view database_id) {
  BRV_TRY(PublicApiClient api, public_api_client_for(ctx, version));
  BRV_TRY(nlohmann::json body, api.send_json("GET", "/v1/databases/" + text::percent_encode_path_segment(database_id),
                                             std::nullopt, kDatabaseParseFailed));
  // A non-object body, a missing "data_sources" or a non-array one all give an empty list, which
  // the caller reports as a database with no data sources.
  if (!body.is_object()) return std::vector<DataSourceRef>();
  const auto sources = body.find("data_sources");
  if (sources == body.end()) return std::vector<DataSourceRef>();
  return data_source_refs_from_values(*sources);
}

Result<std::string> resolve_database_data_source(Context& ctx, const std::optional<std::string>& version,
                                                 std::string_view database_id) {
  // An explicit version is kept even when empty. Otherwise a non-empty BRIVEL_API_VERSION is used,
  // else nullopt leaves the choice to public_api_client_for.
  std::optional<std::string> chosen = version;
  if (!chosen) chosen = config::env_var_non_empty(ctx.env(), "BRIVEL_API_VERSION");

  Result<std::vector<DataSourceRef>> listed = list_database_data_sources(ctx, chosen, database_id);
  if (!listed) {
    // On a 404 for the database, the ID comes back unchanged as if it named a data source;
    // resolve_through_database then sees it equal to its input and returns its own 404.
    if (listed.error().is_not_found()) return std::string(database_id);
    return std::move(listed).error();
  }
  const std::vector<DataSourceRef>& refs = listed.value();
  if (refs.empty()) {
    return error::user_error_with_hint(fmt::format("Database `{}` has no data sources.", database_id),
                                       "Open the database in Brivel and confirm it contains a table.");
  }
  if (refs.size() == 1) return refs.front().id;
  // Two or more sources give a user error listing each one, such as "Database `x` has 2 data
  // sources: A (a), B (b).".
  return error::user_error_with_hint(fmt::format("Database `{}` has {} data sources: {}.", database_id, refs.size(),
                                                 fmt::join(format_data_source_choices(refs), ", ")),
                                     "Retry with one of the data source IDs.");
}

namespace {

// The rest of a resolution once `id` was not found as a data source
// (`not_found`, that 404): `id` as a database with one data source, whose
// data source is then fetched. A database road that leads back to `id`
// gives `not_found`.
Result<ResolvedDataSource> resolve_through_database(Context& ctx, const std::optional<std::string>& version,
                                                    const PublicApiClient& api, std::string_view id,
                                                    CliError not_found) {
  BRV_TRY(std::string found, resolve_database_data_source(ctx, version, id));
  // found == id when the database lookup 404'd and handed the ID back. The first, data-source 404
  // is returned, so the user sees the original failure.
  if (found == id) return not_found;
  // The second fetch uses the caller's client `api`, not the client the database step built.
  BRV_TRY(api::OpenResponse response, fetch_data_source(api, found));
  return ResolvedDataSource{std::move(response), std::move(found)};
}

}  // namespace

Result<ResolvedDataSource> resolve_query_data_source(Context& ctx, const PublicApiClient& api, std::string_view id) {
  Result<api::OpenResponse> direct = fetch_data_source(api, id);
  // On a direct hit, the ID is kept as the user gave it.
  if (direct) return ResolvedDataSource{std::move(direct).value(), std::string(id)};
  if (!direct.error().is_not_found()) return std::move(direct).error();
  // The database step receives api.version, so it asks with the same version as the direct fetch.
  return resolve_through_database(ctx, api.version, api, id, std::move(direct).error());
}

Result<api::ExchangeBatch::Id> add_data_source_fetch(api::ExchangeBatch& batch, const PublicApiClient& api,
                                                     std::string_view data_source_id) {
  return public_api::add_public_api_request(batch, data_source_request(api, data_source_id));
}

Result<std::string> join_target_data_source(Context& ctx, const std::optional<std::string>& version,
                                            const PublicApiClient& api, std::string_view id,
                                            api::HttpResult<api::HttpResponse> direct) {
  // The batch's result is turned into a response or an error, traced like any other request. The
  // response body is not read; only the ID is returned.
  Result<api::HttpResponse> found = public_api::public_api_batch_response(std::move(direct), api.trace);
  if (found) return std::string(id);
  if (!found.error().is_not_found()) return std::move(found).error();
  // Unlike resolve_query_data_source, the database step here uses the caller's `version`, not
  // api.version.
  BRV_TRY(ResolvedDataSource resolved, resolve_through_database(ctx, version, api, id, std::move(found).error()));
  return std::move(resolved.data_source_id);
}

}  // namespace brv::commands::shared
