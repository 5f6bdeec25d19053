#pragma once

// The message of a run that the platform stopped: a run's `result` may be a
// platform error object such as
//   {"type": "timeout_error", "message": "The run took longer than 15 minutes"}
// whose message the terminal UI shows in its view of the run.

#include <optional>
#include <string_view>

#include "records/workers/run.h"

namespace brv::api {

// The `message` of the run's result when the result is an object whose
// `type` is one of "timeout_error", "rate_limit_error", "credit_limit_error",
// "output_limit_error" or "workspace_brake_enabled_error" and whose `message`
// is a string; none in every other case. The text borrows from `run`.
std::optional<std::string_view> run_error_message(const records::Run& run);

}  // namespace brv::api
