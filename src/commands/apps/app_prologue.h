#pragma once

// The steps the apps subcommands that act on a deployed app take first, each
// against the run's app project file: its environment check and its worker
// ID, with the apps wording ("brv apps deploy" to recreate the file).

#include <optional>
#include <string>

#include "commands/context_fwd.h"
#include "error/result.h"

namespace brv::commands::apps {

// An app project file made for another environment than the run's stops
// the subcommand; its read and parse errors stop it too; no file passes.
Status check_app_environment(Context& ctx);

// `worker_id` when given (a dashed UUID), else the app project file's
// `workerId`; an app-ID file points at the app's install page.
Result<std::string> resolve_app_worker_id(Context& ctx, const std::optional<std::string>& worker_id);

}  // namespace brv::commands::apps
