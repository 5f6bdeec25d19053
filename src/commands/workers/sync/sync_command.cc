/*
 * Sends a parsed sync subcommand to its runner. The Rows visitor holds the context and a local-run
 * callback, and std::visit picks the overload that matches the parsed alternative. Dry-run and
 * force-run arguments are turned into trigger arguments, so every way of triggering goes through
 * trigger::run.
 */
#include "commands/workers/sync/sync_command.h"

#include <variant>

#include <nlohmann/json.hpp>

#include "commands/workers/exec/local_exec.h"
#include "commands/workers/sync/pause_resume.h"
#include "commands/workers/sync/state.h"
#include "commands/workers/sync/status.h"
#include "commands/workers/sync/trigger.h"

namespace brv::commands::workers::sync {
namespace {

// Holds references only; it lives just for the one std::visit call in run_sync_command.
struct Rows {
  Context& ctx;
  const trigger::LocalRun& local_run;

  Status operator()(const pause::Args& args) const { return pause::run(ctx, args); }
  Status operator()(const resume::Args& args) const { return resume::run(ctx, args); }
  Status operator()(const trigger::Args& args) const { return trigger::run(ctx, args, local_run); }
  Status operator()(const state::StateCommand& command) const {
    // The state command is itself a variant, so anything that is not get is taken as reset.
    if (const auto* get = std::get_if<state::get::Args>(&command)) return state::get::run(ctx, *get);
    return state::reset::run(ctx, std::get<state::reset::Args>(command));
  }
  Status operator()(const status::Args& args) const { return status::run(ctx, args); }
  // Dry run and force run are converted into trigger arguments and run exactly like a trigger.
  Status operator()(const DryRunArgs& args) const { return trigger::run(ctx, trigger::from_dry_run(args), local_run); }
  Status operator()(const ForceRunArgs& args) const {
    return trigger::run(ctx, trigger::from_force_run(args), local_run);
  }
};

}  // namespace

Status run_sync_command(Context& ctx, const SyncCommand& command) {
  // Captures ctx by reference, which is valid because the callback is used only within this call.
  const trigger::LocalRun local_run = [&ctx](const std::string& key, const nlohmann::json& input,
                                             const std::optional<std::filesystem::path>& dotenv,
                                             bool no_dotenv) -> Status {
    return exec::exec_capability_locally(ctx, key, input, dotenv, no_dotenv);
  };
  return std::visit(Rows{ctx, local_run}, command);
}

}  // namespace brv::commands::workers::sync
