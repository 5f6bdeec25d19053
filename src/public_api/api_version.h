#pragma once

// The value of the "Brivel-Version" header, and the OpenAPI description it
// comes from when the caller gives none.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "api/http_client.h"
#include "config/env.h"
#include "error/result.h"
#include "output/styled_stream.h"
#include "platform/clock.h"
#include "public_api/openapi_cache.h"

namespace brv::public_api {

inline constexpr std::string_view kDefaultDocsBaseUrl = "https://developers.brivel.com";
inline constexpr std::string_view kStaleSpecWarning =
    "Falling back to a stale cached OpenAPI spec because the live spec could not be fetched.";

// BRIVEL_API_DOCS_BASE_URL when set, UTF-8 and not empty (as given), else the
// built-in documentation host.
std::string docs_base_url(const config::Env& env);

// The description and whether it is a cached copy used because the live
// download failed.
struct FetchedSpec {
  nlohmann::json spec;
  bool stale = false;
};

// The OpenAPI description: the cached copy while it is fresh, else a download
// of "<docs base>/openapi.json" (written to the cache), else a cached copy of
// any age (stale). Prints nothing; the download error when nothing is left.
// `max_bytes` bounds the download and the cache alike (tests make it small).
Result<FetchedSpec> fetch_openapi_spec(const api::HttpClient& client, const config::Env& env,
                                       const platform::Clock& clock,
                                       std::size_t max_bytes = kMaxOpenApiDescriptionBytes);

// The first entry of the description's Brivel-Version enumeration
// ("/components/parameters/brivelVersion/schema/enum").
Result<std::string> api_version_from_spec(const nlohmann::json& spec);

// The explicit version when given (unchanged, nothing fetched); otherwise the
// latest version of the description, with a warning line on `err` (the run's
// standard error) when a stale copy had to serve.
Result<std::string> resolve_api_version(const std::optional<std::string>& explicit_version,
                                        const api::HttpClient& client, const config::Env& env,
                                        const platform::Clock& clock, output::StyledStream err);

// The body member that moves a page to the trash under `version`:
// {"archived":true} before 2026-03-11 (byte order), {"in_trash":true} from then.
nlohmann::json trash_flag_for_version(std::string_view version);

}  // namespace brv::public_api
