#include "commands/skills/skills_api.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/api_session.h"
#include "commands/context.h"
#include "config/environment.h"
#include "error/cli_error.h"
#include "public_api/api_version.h"
#include "public_api/request.h"
#include "public_api/response.h"
#include "text/path_segment.h"

namespace brv::commands::skills {
namespace {

Result<nlohmann::json> skills_send_json(const SkillsApiContext& api, std::string_view method, std::string path,
                                        const nlohmann::json* body, std::string_view read_context) {
  BRV_TRY(brv::api::OpenResponse response, send_skills_request(api, method, std::move(path), body));
  return public_api::read_json_response(std::move(response), read_context, api.target.trace);
}

Result<nlohmann::json> skills_with_not_found_hint(Result<nlohmann::json> result, std::string hint) {
  if (!result && result.error().is_not_found()) return std::move(result).error().with_hint(std::move(hint));
  return result;
}

}  // namespace

std::string skills_path_segment(std::string_view id) { return text::percent_encode_path_segment(id); }

Result<SkillsApiContext> skills_api_context(Context& ctx, const std::optional<std::string>& version) {
  brv::api::HttpClient client = ctx.http();
  BRV_TRY(shared::PublicApiTarget target, shared::resolve_public_api_target(ctx, version, client));
  return SkillsApiContext{std::move(target), std::move(client)};
}

public_api::PublicApiRequest skills_request(const SkillsApiContext& api, std::string_view method, std::string path) {
  return shared::public_api_request(api.target, std::string(method), std::move(path));
}

Result<brv::api::OpenResponse> send_skills_request(const SkillsApiContext& api, std::string_view method,
                                                   std::string path, const nlohmann::json* body) {
  public_api::PublicApiRequest request = skills_request(api, method, std::move(path));
  if (body) request.body = *body;
  return public_api::send_public_api_request(api.client, std::move(request));
}

Result<nlohmann::json> api_get_json(const SkillsApiContext& api, std::string path, std::string_view read_context) {
  return skills_send_json(api, "GET", std::move(path), nullptr, read_context);
}

Result<nlohmann::json> api_post_json(const SkillsApiContext& api, std::string path, const nlohmann::json& body,
                                     std::string_view read_context) {
  return skills_send_json(api, "POST", std::move(path), &body, read_context);
}

Result<nlohmann::json> api_patch_json(const SkillsApiContext& api, std::string path, const nlohmann::json& body,
                                      std::string_view read_context) {
  return skills_send_json(api, "PATCH", std::move(path), &body, read_context);
}

Result<nlohmann::json> get_page(const SkillsApiContext& api, std::string_view page_id) {
  return skills_with_not_found_hint(
      api_get_json(api, "/v1/pages/" + skills_path_segment(page_id), "Failed to parse the page response"),
      fmt::format("Could not find page `{}`. Check the page ID or URL, and confirm the page is shared with this "
                  "integration.",
                  page_id));
}

Result<nlohmann::json> get_data_source(const SkillsApiContext& api, std::string_view data_source_id) {
  return skills_with_not_found_hint(
      api_get_json(api, "/v1/data_sources/" + skills_path_segment(data_source_id),
                   "Failed to parse the data source response"),
      fmt::format("Could not find data source `{}`. Check the database ID or URL, and confirm it is shared with "
                  "this integration.",
                  data_source_id));
}

}  // namespace brv::commands::skills
