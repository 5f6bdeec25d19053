/*
 * Wraps the two GET look-ups that the skills commands make on the public API. Each ID is encoded
 * as one path segment before it is placed in the path. A not-found failure from send_json comes
 * back with an added hint naming the ID. Any other failure, and any success, passes through
 * unchanged.
 */
#include "commands/skills/skills_api.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "error/cli_error.h"
#include "text/path_segment.h"

namespace brv::commands::skills {
namespace {

Result<nlohmann::json> skills_with_not_found_hint(Result<nlohmann::json> result, std::string hint) {
  // with_hint is applied to the moved error itself, so a not-found error keeps its own message and
  // status and only gains the hint.
  if (!result && result.error().is_not_found()) return std::move(result).error().with_hint(std::move(hint));
  return result;
}

}  // namespace

// Used for every ID placed in a URL path here, and for the PATCH paths in upload.
std::string skills_path_segment(std::string_view id) { return text::percent_encode_path_segment(id); }

Result<nlohmann::json> get_page(const PublicApiClient& api, std::string_view page_id) {
  return skills_with_not_found_hint(
      api.send_json("GET", "/v1/pages/" + skills_path_segment(page_id), std::nullopt, "Failed to parse the page response"),
      fmt::format("Could not find page `{}`. Check the page ID or URL, and confirm the page is shared with this "
                  "integration.",
                  page_id));
}

Result<nlohmann::json> get_data_source(const PublicApiClient& api, std::string_view data_source_id) {
  return skills_with_not_found_hint(
      api.send_json("GET", "/v1/data_sources/" + skills_path_segment(data_source_id), std::nullopt,
                    "Failed to parse the data source response"),
      fmt::format("Could not find data source `{}`. Check the database ID or URL, and confirm it is shared with "
                  "this integration.",
                  data_source_id));
}

}  // namespace brv::commands::skills
