#pragma once

// The as-code exchange with the public REST API: one submit of a project's
// intents with the resources already known, then polls of the task it
// started until it succeeds or fails.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "api/http_client.h"
#include "commands/brivel_as_code/saved_state.h"
#include "commands/public_api_session.h"
#include "error/result.h"
#include "public_api/request.h"

namespace brv::commands::brivel_as_code {

inline constexpr std::string_view kAsCodeBetaHeader = "Brivel-Beta";
inline constexpr std::string_view kAsCodeBetaValue = "brivel-as-code-2026-07-31";

// An as-code request of `api`: `method` to `path`, the beta header, the
// JSON body when given.
public_api::PublicApiRequest as_code_request(const PublicApiClient& api, std::string method,
                                             std::string path, std::optional<nlohmann::json> body = std::nullopt);

// A task still queued, running or retrying, with the wait in seconds the
// server asked for (none when it gave no number).
struct TaskPending {
  std::optional<double> poll_after_seconds;
};

// A task that succeeded: the resource pointers of the result and what it
// created, by record kind.
struct TaskSucceeded {
  ResourcePointers resource_pointers;
  std::map<std::string, std::uint64_t> created_record_counts;
};

using TaskPoll = std::variant<TaskPending, TaskSucceeded>;

// What a task-status body says: pending, succeeded (result checked, legacy
// mappings converted with `workspace_id`), or the API error of a failed,
// unknown or malformed status.
Result<TaskPoll> interpret_task_status(std::string_view task_id, std::string_view workspace_id,
                                       const nlohmann::json& body);

// POST /v1/infra_as_code with {"existingResources", "intents"}; the task ID.
Result<std::string> submit_as_code_task(const PublicApiClient& api,
                                        const ResourcePointers& existing, const nlohmann::json& intents);

// GET /v1/async_tasks/<task ID>, interpreted.
Result<TaskPoll> poll_as_code_task(const PublicApiClient& api,
                                   std::string_view task_id, std::string_view workspace_id);

}  // namespace brv::commands::brivel_as_code
