#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "commands/context.h"
#include "commands/workers/sync_args.h"
#include "error/result.h"

// `brv workers sync trigger` (and the hidden `dry-run` and `force-run`): run
// a syncable capability now, preview one page of it without writing to the
// target, or run it on this machine.
namespace brv::commands::workers::sync::trigger {

// Runs the capability `key` of the project in the current directory with
// `input`, the env file and the no-dotenv flag; writes its own output.
using LocalRun = std::function<Status(const std::string& key, const nlohmann::json& input,
                                      const std::optional<std::filesystem::path>& dotenv, bool no_dotenv)>;

// `--local` first (only the context is checked before the local run), else
// a preview with `--preview`, else a force run. A force run whose response
// says `success` false is the API error "Failed to trigger sync: the
// platform reported no success.".
Status run(Context& ctx, const Args& args, const LocalRun& local_run);

// The arguments of the hidden spellings.
Args from_dry_run(const DryRunArgs& args);
Args from_force_run(const ForceRunArgs& args);

// `--context` as one JSON document (white space around it allowed), null
// when absent; otherwise the JSON error "Invalid JSON in --context".
Result<nlohmann::json> parse_context(const std::optional<std::string>& context);

}  // namespace brv::commands::workers::sync::trigger
