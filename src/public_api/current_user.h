#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "api/http_client.h"
#include "error/result.h"

namespace brv::public_api {

inline constexpr std::string_view kCurrentUserPath = "/v1/users/me";

// Asks the public API who the token belongs to: a GET of "/v1/users/me" under
// `base_url` with the bearer token and the version header. Returns the
// answer as a JSON value, not interpreted here.
Result<nlohmann::json> get_current_user(const api::HttpClient& client, std::string_view base_url,
                                        std::string_view token, std::string_view version, bool verbose,
                                        bool unsafe_verbose);

}  // namespace brv::public_api
