#pragma once

// How a failed internal API call becomes a CliError. The message of every
// error begins with the calling endpoint's context text ("Failed to list
// workers"), except the plan refusal, which stands on its own.

#include <cstdint>
#include <string>
#include <string_view>

#include "error/cli_error.h"

namespace brv::api {

// Error names of the internal API's error body that get their own texts.
inline constexpr std::string_view kWorkersCapabilityMissing = "WorkersCapabilityMissing";
inline constexpr std::string_view kWorkersPlanNotHighEnough = "WorkersPlanNotHighEnoughError";

inline constexpr std::string_view kUnauthorizedHint = "run `brv login` to authenticate";
inline constexpr std::string_view kMissingWorkersPermission = "This token does not have permission to manage Workers.";
inline constexpr std::string_view kMissingWorkersPermissionHint =
    "Ask a workspace owner to give you permission to create Workers, then run `brv login` or create a new "
    "personal access token with Workers access.";
inline constexpr std::string_view kWorkersPlanMessage = "To use workers, you need to be on a Business or Enterprise plan.";

// 401: the authentication error "<context>: unauthorized" with the login hint.
CliError unauthorized_error(std::string_view context);

// The error for a response whose status is outside 200 to 299. `body` is the
// response body decoded as UTF-8 (invalid sequences replaced); a 401 never
// looks at it. `base_url` is the client's base URL, used by the plan
// refusal's hint. In order:
//   401                                  -> authentication error (exit 4)
//   error body, 403, WorkersCapabilityMissing -> "<context>: This token does not have permission ..."
//   error body, WorkersPlanNotHighEnoughError -> the plan message, trial hint, no status
//   error body with a Ravo error report  -> "<context>: <report>"
//   error body                           -> "<context> (<status text> <name>): <message>"
//   blank body or an HTML page           -> "<context>: <status text>"
//   any other body                       -> "<context>: <status text> <the body's words>"
// All but the first are API errors (exit 5) carrying the status, except the
// plan refusal.
CliError map_api_error(std::uint16_t status, std::string_view body, std::string_view context,
                       std::string_view base_url);

// The body's words: split at runs of Unicode white space, joined with single
// spaces, control characters removed.
std::string body_words(std::string_view body);

}  // namespace brv::api
