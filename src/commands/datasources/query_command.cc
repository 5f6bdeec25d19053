#include "commands/datasources/query_command.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/datasources/page_rendering.h"
#include "commands/shared/data_source_query.h"
#include "commands/shared/data_source_resolve.h"
#include "error/cli_error.h"
#include "output/json_print.h"
#include "output/server_text.h"
#include "output/table.h"
#include "public_api/request.h"
#include "public_api/response.h"
#include "text/path_segment.h"

namespace brv::commands::datasources {
namespace {

// What the page loop gathered.
struct QueryPages {
  std::vector<nlohmann::json> pages;
  std::optional<std::string> next_cursor;  // of the last page
  bool more = false;                       // more pages wait beyond what was printed
};

// What one query request needs besides its body.
struct QueryTarget {
  const api::HttpClient& client;
  const shared::PublicApiTarget& api;
  std::string path;
  const public_api::QueryPairs& properties;
  const std::string& id;  // as the user named the target, for hints
};

Result<nlohmann::json> query_page(const QueryTarget& target, nlohmann::json body) {
  public_api::PublicApiRequest request;
  request.method = "POST";
  request.path = target.path;
  request.query = target.properties;
  request.body = std::move(body);
  request.base_url = target.api.base_url;
  request.version = target.api.version;
  request.token = target.api.token;
  request.trace = target.api.trace;
  Result<api::OpenResponse> response = public_api::send_public_api_request(target.client, std::move(request));
  if (!response) return shared::hint_data_source_query_error(std::move(response).error(), target.id);
  return public_api::read_json_response(std::move(response).value(), "Failed to parse the data source query response",
                                        target.api.trace);
}

// Pages until `limit` are collected or the data source has no more. A
// server that asks for another page without a new cursor would make the
// loop read the same pages again; that ends the query with an error.
Result<QueryPages> fetch_pages(const QueryTarget& target, const QueryArgs& args,
                               const std::optional<nlohmann::json>& filter) {
  QueryPages result;
  std::optional<std::string> cursor = args.start_cursor;
  std::set<std::string> followed;
  if (cursor) followed.insert(*cursor);
  bool has_more = true;
  while (has_more && result.pages.size() < args.limit) {
    const std::uint64_t page_size = std::min<std::uint64_t>(args.limit - result.pages.size(), kMaxPageSize);
    BRV_TRY(nlohmann::json body, query_page(target, shared::query_request_body(filter, page_size, args.sort, cursor)));
    has_more = false;
    result.next_cursor.reset();
    if (body.is_object()) {
      const auto results = body.find("results");
      if (results != body.end() && results->is_array()) {
        for (nlohmann::json& page : *results) result.pages.push_back(std::move(page));
      }
      const auto more = body.find("has_more");
      has_more = more != body.end() && more->is_boolean() && more->get<bool>();
      const auto next = body.find("next_cursor");
      if (next != body.end() && next->is_string()) result.next_cursor = next->get<std::string>();
    }
    cursor = result.next_cursor;
    if (!has_more || result.pages.size() >= args.limit) break;
    if (!cursor) return error::api_error("The public API returned has_more without a next cursor.");
    if (!followed.insert(*cursor).second) return error::api_error("The public API returned a repeated query cursor.");
  }
  if (result.pages.size() > args.limit) result.pages.resize(static_cast<std::size_t>(args.limit));
  result.more = has_more || (result.pages.size() < args.limit && result.next_cursor.has_value());
  return result;
}

Status print_pages(Context& ctx, const QueryPages& result, output::OutputMode mode) {
  output::StdoutLock out = ctx.lock_stdout();
  if (mode == output::OutputMode::Json) {
    nlohmann::json value = {{"has_more", result.more},
                            {"next_cursor", result.next_cursor ? nlohmann::json(*result.next_cursor) : nullptr},
                            {"results", result.pages}};
    return output::write_json_pretty(out, value, "Failed to serialize query results");
  }
  output::ColorStream err = ctx.stderr_stream().stream();
  BRV_TRY_STATUS(output::print_listing(out, err, mode, pages_listing(result.pages),
                                       "No pages found in this data source."));
  if (!result.pages.empty() && result.more && result.next_cursor) {
    (void)err.write(fmt::format("\nMore results available. Use --start-cursor {} to continue.\n",
                                output::sanitize_server_text(*result.next_cursor)));
  }
  return {};
}

}  // namespace

Status run(Context& ctx, const QueryArgs& args) {
  const api::HttpClient client = ctx.http();
  BRV_TRY(shared::PublicApiTarget api, shared::resolve_public_api_target(ctx, args.brivel_version, client));
  BRV_TRY(std::optional<nlohmann::json> filter, shared::read_filter_arg(args.filter, args.filter_file, ctx.stdin_fd()));

  Result<shared::ResolvedDataSource> resolved = shared::resolve_query_data_source(ctx, api.version, client, args.id);
  if (!resolved) return shared::hint_data_source_query_error(std::move(resolved).error(), args.id);
  BRV_TRY(nlohmann::json data_source,
          public_api::read_json_response(std::move(resolved.value().response),
                                         "Failed to parse the data source response", api.trace));
  const public_api::QueryPairs properties = shared::collect_filter_properties(data_source, api.version);

  const QueryTarget target{client, api,
                           "/v1/data_sources/" + text::percent_encode_path_segment(resolved.value().data_source_id) +
                               "/query",
                           properties, args.id};
  BRV_TRY(QueryPages result, fetch_pages(target, args, filter));
  shared::warn_partial_page_properties(ctx, data_source, api.version, properties.size(), result.pages);
  return print_pages(ctx, result, ctx.output_mode(args.output));
}

}  // namespace brv::commands::datasources
