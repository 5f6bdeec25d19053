#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "api/http_client.h"
#include "api/trace.h"
#include "commands/context_fwd.h"
#include "error/result.h"
#include "commands/shared/public_api_target.h"
#include "public_api/request.h"

// The one road of every skills request to the public REST API: a context
// built once per command, one send step and the JSON helpers on it.
namespace brv::commands::skills {

struct SkillsApiContext {
  shared::PublicApiTarget target;  // base URL, token, version, tracer
  brv::api::HttpClient client;
};

// The client (no time limit), then the token, then the version (`version`
// when given, else the OpenAPI description's latest), then the base URL;
// the first failure is returned unchanged.
Result<SkillsApiContext> skills_api_context(Context& ctx, const std::optional<std::string>& version);

// A request of the skill's workspace (token, version, tracer), no query and
// no extra headers.
public_api::PublicApiRequest skills_request(const SkillsApiContext& api, std::string_view method, std::string path);

// Sends one such request; a status outside 200..299 is the public API's
// error.
Result<brv::api::OpenResponse> send_skills_request(const SkillsApiContext& api, std::string_view method,
                                                   std::string path, const nlohmann::json* body);

// GET, POST or PATCH (the latter two with a compact JSON body), the answer
// read as JSON with `read_context` as the message of a failure to read it.
Result<nlohmann::json> api_get_json(const SkillsApiContext& api, std::string path, std::string_view read_context);
Result<nlohmann::json> api_post_json(const SkillsApiContext& api, std::string path, const nlohmann::json& body,
                                     std::string_view read_context);
Result<nlohmann::json> api_patch_json(const SkillsApiContext& api, std::string path, const nlohmann::json& body,
                                      std::string_view read_context);

// GET "/v1/pages/<id>" and GET "/v1/data_sources/<id>": a 404 keeps its
// message and status and gets a hint naming the ID.
Result<nlohmann::json> get_page(const SkillsApiContext& api, std::string_view page_id);
Result<nlohmann::json> get_data_source(const SkillsApiContext& api, std::string_view data_source_id);

// An ID as one path segment.
std::string skills_path_segment(std::string_view id);

}  // namespace brv::commands::skills
