#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "api/http_client.h"
#include "api/trace.h"
#include "error/result.h"

namespace brv::public_api {

inline constexpr std::string_view kCurrentUserPath = "/v1/users/me";

// Asks the public API who the token belongs to: a GET of "/v1/users/me" under
// `base_url` with the bearer token and the version header, traced with
// `trace` (the run's tracer). Returns the answer as a JSON value, not
// interpreted here.
Result<nlohmann::json> get_current_user(const api::HttpClient& client, const api::Tracer& trace,
                                        std::string_view base_url, std::string_view token,
                                        std::string_view version);

}  // namespace brv::public_api
