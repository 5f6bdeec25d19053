// `brv workers customblocks sample`: one data source of the workspace (its
// schema and up to `--limit` of its pages) read through the public API,
// turned into a local data source document by the dev shell's converter,
// and stored in the sample file. In order, each step's error ending the
// command:
//
//   1. the token, then the public API context (Brivel-Version resolved once)
//   2. the filter (`--filter` or `--filter-file`), before any request
//   3. the data source: the ID as a data source, else as a database with one
//      data source; a 404 gets the hint that names the ID as typed
//   4. "Sampling data source <name> (<id>)." when the ID found differs
//   5. unless --schema-only: one query, no paging beyond the limit
//   6. the sample document {"name", "properties", "results"}, converted
//   7. the sample file (data/<key>.json unless --out), written or merged

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "commands/api_session.h"
#include "commands/shared/data_source_query.h"
#include "commands/shared/data_source_resolve.h"
#include "commands/workers/custom_block/api.h"
#include "commands/workers/custom_block/sample/convert.h"
#include "commands/workers/custom_block/sample/source_naming.h"
#include "commands/workers/custom_block/sample/write.h"
#include "commands/workers/custom_blocks_args.h"
#include "output/server_text.h"
#include "public_api/response.h"

namespace brv::commands::workers::custom_block::sample {

namespace {

constexpr const char* kUnnamed = "(unnamed)";
constexpr const char* kDefaultStem = "data_source";

// The data source and the ID it was found under.
struct SampledSource {
  nlohmann::json data_source;
  std::string id;
};

Result<SampledSource> read_data_source(Context& ctx, const PublicApiClient& api, const std::string& id) {
  Result<shared::ResolvedDataSource> resolved =
      shared::resolve_query_data_source(ctx, api, id);
  if (!resolved) return add_data_source_not_found_hint(std::move(resolved).error(), id);
  Result<nlohmann::json> body =
      api.read_json(std::move(resolved.value().response), "Failed to parse the data source response");
  if (!body) return add_data_source_not_found_hint(std::move(body).error(), id);
  return SampledSource{std::move(body).value(), std::move(resolved.value().data_source_id)};
}

// The pages of the one query: its "results" (none when missing or not an
// array).
Result<std::vector<nlohmann::json>> query_pages(const Context& ctx, const PublicApiClient& api,
                                                const SampledSource& source, const Args& args,
                                                const std::optional<nlohmann::json>& filter) {
  const public_api::QueryPairs properties = shared::collect_filter_properties(source.data_source, api.version);
  public_api::PublicApiRequest request = api.request("POST", custom_block_path("/v1/data_sources/", source.id, "/query"));
  request.query = properties;
  request.body = shared::query_request_body(filter, args.limit, args.sort, std::nullopt);
  Result<nlohmann::json> answer = [&]() -> Result<nlohmann::json> {
    BRV_TRY(api::OpenResponse response, api.send(std::move(request)));
    return api.read_json(std::move(response), "Failed to parse the data source query response");
  }();
  if (!answer) return shared::hint_data_source_query_error(std::move(answer).error(), source.id);

  std::vector<nlohmann::json> pages;
  if (answer->is_object()) {
    const auto results = answer->find("results");
    if (results != answer->end() && results->is_array()) {
      for (nlohmann::json& page : *results) pages.push_back(std::move(page));
    }
  }
  shared::warn_partial_page_properties(ctx, source.data_source, api.version, properties.size(), pages);
  return pages;
}

// {"name" (when known), "properties" (unless --row-only), "results" (unless
// --schema-only)}.
nlohmann::json sample_document(const nlohmann::json& data_source, const std::optional<std::string>& name,
                               const Args& args, std::vector<nlohmann::json> pages) {
  nlohmann::json document = nlohmann::json::object();
  if (name) document["name"] = *name;
  if (!args.row_only) {
    const auto properties = data_source.is_object() ? data_source.find("properties") : data_source.end();
    document["properties"] = properties != data_source.end() ? *properties : nlohmann::json::object();
  }
  if (!args.schema_only) document["results"] = std::move(pages);
  return document;
}

std::filesystem::path default_sample_path(const std::optional<std::string>& name) {
  std::optional<std::string> stem = name ? sample_file_stem(*name) : std::nullopt;
  return std::filesystem::path("data") / (stem.value_or(kDefaultStem) + ".json");
}

}  // namespace

Status run(Context& ctx, const Args& args) {
  BRV_TRY(std::string token, api_token_for(ctx));
  BRV_TRY(const PublicApiClient api, public_api_client_for(ctx, std::move(token), args.brivel_version));
  BRV_TRY(const std::optional<nlohmann::json> filter,
          shared::read_filter_arg(args.filter, args.filter_file, ctx.stdin_fd()));

  BRV_TRY(const SampledSource source, read_data_source(ctx, api, args.id));
  const std::optional<std::string> name = data_source_display_name(source.data_source);
  if (source.id != args.id) {
    output::StyledStream err = ctx.stderr_stream();
    (void)err.stream().write(fmt::format("Sampling data source {} ({}).\n",
                                         name ? output::sanitize_server_text(*name) : kUnnamed,
                                         output::sanitize_server_text(source.id)));
  }

  std::vector<nlohmann::json> pages;
  if (!args.schema_only) {
    BRV_TRY(pages, query_pages(ctx, api, source, args, filter));
  }
  const nlohmann::json document = sample_document(source.data_source, name, args, std::move(pages));

  const std::filesystem::path path = args.out ? *args.out : default_sample_path(name);
  BRV_TRY(const nlohmann::json converted, convert_sample(document, ".", ctx.env()));
  // The file the command picks stays inside the project (the working
  // directory); one the user names is written where it leads.
  std::optional<std::filesystem::path> project;
  if (!args.out) project = std::filesystem::path(".");
  return write_sample(ctx, path, converted, args.row_only, args.overwrite, project);
}

}  // namespace brv::commands::workers::custom_block::sample
