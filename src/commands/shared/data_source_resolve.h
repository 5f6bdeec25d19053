#pragma once

// Turning the ID a user has at hand (a data source's own, or its database's)
// into the ID of exactly one data source, through the public REST API:
//
//   BRV_TRY(std::string data_source_id, resolve_database_data_source(ctx, std::nullopt, database_id));
//
// Every request is a GET with the bearer token and the "Brivel-Version"
// header; the ID is sent as one percent-encoded path segment (a dashed ID
// is unchanged by it). Only an API error with status 404 changes the course
// of a resolution; every other error is returned unchanged. Nothing is
// cached: every call asks afresh.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "api/exchange.h"
#include "api/http_client.h"
#include "api/trace.h"
#include "commands/context.h"
#include "commands/public_api_session.h"
#include "error/result.h"

namespace brv::commands::shared {

// One entry of a database's "data_sources": its "id" and "name" when they
// are strings, else empty texts.
struct DataSourceRef {
  std::string id;
  std::string name;
  bool operator==(const DataSourceRef&) const = default;
};

DataSourceRef data_source_ref_from_value(const nlohmann::json& value);
// One ref per element of `values` (an array; anything else gives none), in order.
std::vector<DataSourceRef> data_source_refs_from_values(const nlohmann::json& values);
// "<name> (<id>)" per entry, in order.
std::vector<std::string> format_data_source_choices(const std::vector<DataSourceRef>& refs);

// GET "/v1/data_sources/<id>": the 2xx response, body unread.
Result<api::OpenResponse> fetch_data_source(const PublicApiClient& api, std::string_view data_source_id);

// The data sources of a database: the public API client of
// public_api_client_for (`version` as there), then GET
// "/v1/databases/<id>". A body without an array "data_sources" (or not an
// object) gives none; an unreadable body is "Failed to parse the database
// response".
Result<std::vector<DataSourceRef>> list_database_data_sources(Context& ctx, const std::optional<std::string>& version,
                                                              std::string_view database_id);

// A database ID to the ID of its single data source, with a client of its
// own. The version: `version` when given (even empty), else a non-empty
// BRIVEL_API_VERSION, else the OpenAPI description's. No data source, or
// several, is a user error naming them; a database the service does not
// know (404) hands `database_id` back as a data-source ID.
Result<std::string> resolve_database_data_source(Context& ctx, const std::optional<std::string>& version,
                                                 std::string_view database_id);

// A data source found for a query: its 2xx response (body unread, the
// caller's to read) and its ID.
struct ResolvedDataSource {
  api::OpenResponse response;
  std::string data_source_id;
};

// The target of a query: `id` as a data source; on 404 as a database with
// one data source (asked with `api`'s version), whose data source is then
// fetched. When the database
// path leads back to the same ID, or names neither, the first 404 is
// returned.
Result<ResolvedDataSource> resolve_query_data_source(Context& ctx, const PublicApiClient& api, std::string_view id);

// The same resolution for a view join's target, whose first request goes
// out in the caller's batch beside its own: add_data_source_fetch adds the
// GET "/v1/data_sources/<id>" (a request that cannot be built fails here),
// and join_target_data_source takes what the batch handed back for it. A
// 404 there takes the database road of resolve_query_data_source, alone.
Result<api::ExchangeBatch::Id> add_data_source_fetch(api::ExchangeBatch& batch, const PublicApiClient& api,
                                                     std::string_view data_source_id);
Result<std::string> join_target_data_source(Context& ctx, const std::optional<std::string>& version,
                                            const PublicApiClient& api, std::string_view id,
                                            api::HttpResult<api::HttpResponse> direct);

}  // namespace brv::commands::shared
