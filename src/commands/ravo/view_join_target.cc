/*
 * Resolves the ID given as the right side of a view join to either a Ravo table or a Brivel data
 * source, and builds the join source that is sent. resolve_view_join_target puts the table-schema
 * look-up and the data source's first request into one ExchangeBatch and waits for both. It then
 * follows the data-source look-up to its end and hands both outcomes to decide_join_target.
 * check_projected_property_ids and join_source_spec are helpers used around that look-up when a
 * join is created or updated.
 */
#include "commands/ravo/view_join_target.h"

#include <cstddef>
#include <optional>
#include <set>

#include "api/exchange.h"
#include "api/ravo_call.h"
#include "commands/public_api_session.h"
#include "commands/shared/data_source_resolve.h"
#include "ids/id_text.h"

namespace brv::commands::ravo {

Result<std::vector<std::string>> check_projected_property_ids(const std::vector<std::string>& ids) {
  std::vector<std::string> trimmed;
  std::set<std::string> seen;
  for (const std::string& id : ids) {
    std::string one(ids::trim_white_space(id));
    // Stops at the first empty or repeated trimmed ID, and the size check below turns that into
    // the usage error. Duplicates are compared after trimming, so {"a", " a"} fails.
    if (one.empty() || !seen.insert(one).second) break;
    trimmed.push_back(std::move(one));
  }
  // An empty input list fails here too, because trimmed is then empty.
  if (trimmed.empty() || trimmed.size() != ids.size()) {
    return error::usage_error("Projected property IDs must be non-empty and unique.");
  }
  return trimmed;
}

Result<JoinTarget> decide_join_target(std::string_view target_id, const Status& table,
                                      const Result<std::string>& data_source) {
  const bool table_found = table.ok();
  const bool table_missing = !table_found && table.error().is_not_found();
  const bool source_found = data_source.ok();
  const bool source_missing = !source_found && data_source.error().is_not_found();
  // A table look-up error other than not-found wins over whatever the data-source look-up gave.
  if (!table_found && !table_missing) return table.error();
  if (table_found && source_found) {
    return error::api_error_with_hint("Join target `" + std::string(target_id) +
                                          "` matches both an Ravo table and a Brivel data source.",
                                      "Pass an ID that identifies exactly one join target.");
  }
  // A table match keeps the ID as typed, while a data-source match below uses the ID returned by
  // the data-source look-up.
  if (table_found && source_missing) return JoinTarget{JoinSourceKind::RavoTable, std::string(target_id)};
  if (table_missing && source_found) return JoinTarget{JoinSourceKind::Collection, *data_source};
  if (table_missing && source_missing) {
    return error::api_error_with_hint(
        "Could not find join target `" + std::string(target_id) + "`.",
        "Pass an Ravo table ID, Brivel database ID, data source ID, or Brivel database link that is accessible in "
        "this workspace.");
  }
  // Reached only when the table was found or missing and the data-source look-up failed with an
  // error other than not-found.
  return data_source.error();
}

Result<JoinTarget> resolve_view_join_target(Context& ctx, const brv::api::ApiClient& client,
                                            std::string_view target_id,
                                            const std::optional<std::string>& brivel_version) {
  namespace api = brv::api;
  // A failure here does not end the resolve: the table look-up still runs, and this error becomes
  // only the data-source outcome.
  const Result<PublicApiClient> public_target = public_api_client_for(ctx, brivel_version);

  // The table look-up and the data source's first request go out together.
  api::ExchangeBatch batch(client.http, client.trace);
  const Result<std::size_t> table_call =
      api::add_ravo_call(batch, client, records::GetTableSchemaOperation{std::string(target_id)},
                         api::ravo_context::kGetTableSchema);
  std::optional<Result<std::size_t>> source_call;
  if (public_target) source_call = shared::add_data_source_fetch(batch, *public_target, target_id);
  std::optional<api::HttpResult<api::HttpResponse>> table_transfer;
  std::optional<api::HttpResult<api::HttpResponse>> source_transfer;
  // Results are matched back to their calls by the IDs the two add functions returned. A call that
  // could not be added has no ID, so it has no transfer.
  for (api::ExchangeBatch::Finished& finished : batch.wait_all()) {
    if (table_call && finished.id == *table_call) table_transfer = std::move(finished.result);
    if (source_call && *source_call && finished.id == **source_call) source_transfer = std::move(finished.result);
  }

  Status table;
  if (!table_call) {
    table = table_call.error();
  } else {
    auto schema = api::finish_ravo_call<records::TableSchemaResponse>(client, std::move(*table_transfer),
                                                                      api::ravo_context::kGetTableSchema);
    if (!schema) table = std::move(schema).error();
  }
  Result<std::string> data_source = [&]() -> Result<std::string> {
    // This is checked before source_call is dereferenced, because source_call was never set when
    // public_target failed.
    if (!public_target) return public_target.error();
    if (!*source_call) return source_call->error();
    // Continues the data-source look-up from the batched response. The result is the resolved data
    // source ID or the look-up's error.
    return shared::join_target_data_source(ctx, brivel_version, *public_target, target_id,
                                           std::move(*source_transfer));
  }();
  return decide_join_target(target_id, table, data_source);
}

records::JoinSourceSpec join_source_spec(const JoinTarget& target, std::string right_key,
                                         std::vector<std::string> projected) {
  // Any kind other than RavoTable is sent as a collection source.
  if (target.kind == JoinSourceKind::RavoTable) {
    return records::JoinSourceSpecRavo{target.id, std::move(right_key), std::move(projected)};
  }
  return records::JoinSourceSpecCollection{target.id, std::move(right_key), std::move(projected)};
}

}  // namespace brv::commands::ravo
