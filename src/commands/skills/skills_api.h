#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "commands/public_api_session.h"
#include "error/result.h"

// The look-ups of the skills commands on the public REST API
// (commands/public_api_session.h).
namespace brv::commands::skills {

// GET "/v1/pages/<id>" and GET "/v1/data_sources/<id>": a 404 keeps its
// message and status and gets a hint naming the ID.
Result<nlohmann::json> get_page(const PublicApiClient& api, std::string_view page_id);
Result<nlohmann::json> get_data_source(const PublicApiClient& api, std::string_view data_source_id);

// An ID as one path segment.
std::string skills_path_segment(std::string_view id);

}  // namespace brv::commands::skills
