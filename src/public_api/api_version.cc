/*
 * Works out the version header value, taking it from the caller or from the OpenAPI description,
 * which comes from a fresh cache, a download or a stale cache in that order. fetch_openapi_spec
 * produces the description, api_version_from_spec picks the first enum entry, and
 * resolve_api_version ties them together and writes a warning when a stale copy served.
 */
#include "public_api/api_version.h"

#include <fmt/format.h>

#include "output/status.h"
#include "public_api/api_path.h"
#include "public_api/openapi_cache.h"
#include "public_api/openapi_reader.h"
#include "public_api/response.h"

namespace brv::public_api {

std::string docs_base_url(const config::Env& env) {
  if (auto value = config::env_var_non_empty(env, "BRIVEL_API_DOCS_BASE_URL")) return *value;
  return std::string(kDefaultDocsBaseUrl);
}

Result<FetchedSpec> fetch_openapi_spec(const api::HttpClient& client, const config::Env& env,
                                       const platform::Clock& clock, std::size_t max_bytes) {
  const std::string base = docs_base_url(env);
  const auto cache_path = openapi_cache_path(env, base);
  if (auto fresh = read_fresh_openapi_cache(cache_path, clock.now(), max_bytes)) {
    return FetchedSpec{std::move(*fresh), false};
  }

  auto download = [&]() -> Result<nlohmann::json> {
    BRV_TRY(std::string text,
            get_text(client, join_url(base, "openapi.json"), "Failed to fetch OpenAPI spec", max_bytes));
    auto parsed = read_openapi_description(text, json::Input::Text);
    if (!parsed) return CliError::json("Failed to parse OpenAPI spec", parsed.error().to_source());
    return std::move(parsed).value();
  };
  // A successful download is written to the cache before it is returned; the outcome of that write
  // is not checked here.
  auto live = download();
  if (live) {
    write_openapi_cache(cache_path, *live, max_bytes);
    return FetchedSpec{std::move(live).value(), false};
  }
  // cache_path may be empty, in which case the download error is returned directly.
  if (cache_path) {
    auto cached = read_cached_openapi_spec(*cache_path, max_bytes);
    // Both levels must hold: the read can succeed and still find no cached copy.
    if (cached && cached->has_value()) return FetchedSpec{std::move(**cached), true};
  }
  return std::move(live).error();
}

Result<std::string> api_version_from_spec(const nlohmann::json& spec) {
  // "/components/parameters/brivelVersion/schema/enum", walked by hand.
  const nlohmann::json* at = &spec;
  // Any step that is not an object or lacks its key stops the walk and ends in the missing-enum
  // error.
  for (const char* key : {"components", "parameters", "brivelVersion", "schema", "enum"}) {
    auto it = at->is_object() ? at->find(key) : at->end();
    if (it == at->end()) {
      at = nullptr;
      break;
    }
    at = &*it;
  }
  if (at != nullptr && at->is_array() && !at->empty() && at->front().is_string()) {
    return at->front().get<std::string>();
  }
  return error::api_error("OpenAPI spec is missing the Brivel-Version header enum.");
}

Result<std::string> resolve_api_version(const std::optional<std::string>& explicit_version,
                                        const api::HttpClient& client, const config::Env& env,
                                        const platform::Clock& clock, output::StyledStream err) {
  if (explicit_version) return *explicit_version;
  auto fetched = fetch_openapi_spec(client, env, clock);
  if (!fetched) {
    return error::api_error_with_hint(
        fmt::format("Failed to determine the latest Brivel-Version header: {}", fetched.error().message()),
        "Pass `--brivel-version` or set BRIVEL_API_VERSION.");
  }
  if (fetched->stale) output::write_warning_to(err, kStaleSpecWarning);
  return api_version_from_spec(fetched->spec);
}

nlohmann::json trash_flag_for_version(std::string_view version) {
  // With zero-padded year-month-day text, byte order matches date order, so versions earlier than
  // the cutoff get the archived flag.
  if (version < std::string_view("2026-03-11")) return nlohmann::json{{"archived", true}};
  return nlohmann::json{{"in_trash", true}};
}

}  // namespace brv::public_api
