#include "commands/workers/workers_command.h"

#include <variant>

#include "commands/workers/availability.h"
#include "commands/workers/capabilities/list.h"
#include "commands/workers/create.h"
#include "commands/workers/custom_block/custom_blocks_command.h"
#include "commands/workers/databases/databases_command.h"
#include "commands/workers/delete_rename.h"
#include "commands/workers/deploy/deploy_command.h"
#include "commands/workers/download.h"
#include "commands/workers/env/env_command.h"
#include "commands/workers/exec/exec_command.h"
#include "commands/workers/get.h"
#include "commands/workers/list.h"
#include "commands/workers/new/new_command.h"
#include "commands/workers/oauth/oauth_command.h"
#include "commands/workers/runs/runs_command.h"
#include "commands/workers/sync/sync_command.h"
#include "commands/workers/tui.h"
#include "commands/workers/usage/usage.h"
#include "commands/workers/webhooks/webhooks_command.h"
#include "config/env.h"
#include "config/session.h"

namespace brv::commands::workers {

namespace {

constexpr std::string_view kRedeployCommand = "brv workers deploy";

bool checks_environment(const Context& ctx, const WorkersCommand& command) {
  if (std::holds_alternative<custom_block::CustomBlocksCommand>(command)) return false;
  if (std::holds_alternative<new_::Args>(command)) return false;
  // Availability may be asked for another workspace than the project's.
  if (std::holds_alternative<availability::Args>(command)) {
    return !config::env_var_non_empty(ctx.env(), "BRIVEL_WORKSPACE_ID");
  }
  return true;
}

// One row per subcommand. A module plugs in by replacing its row's body with
// the call of its run function.
struct Rows {
  Context& ctx;
  const NotBuilt& not_built;

  Status operator()(const availability::Args& args) const { return availability::run(ctx, args); }
  Status operator()(const custom_block::CustomBlocksCommand& command) const {
    return custom_block::run_customblocks_command(ctx, command, not_built);
  }
  Status operator()(const capabilities::CapabilitiesCommand& command) const {
    return capabilities::list::run(ctx, std::get<capabilities::list::Args>(command));
  }
  Status operator()(const create::Args& args) const { return create::run(ctx, args); }
  Status operator()(const databases::DatabasesCommand& command) const {
    return databases::run_databases_command(ctx, command);
  }
  Status operator()(const delete_::Args& args) const { return delete_::run(ctx, args); }
  Status operator()(const deploy::Args& args) const { return deploy::run(ctx, args); }
  Status operator()(const download::Args& args) const { return download::run(ctx, args); }
  Status operator()(const new_::Args& args) const { return new_::run(ctx, args); }
  Status operator()(const shared::EnvCommand& command) const {
    return env::run_env_command(ctx, command, env::EnvTarget{ctx.run_context().project_file});
  }
  Status operator()(const exec::Args& args) const { return exec::run(ctx, args); }
  Status operator()(const get::Args& args) const { return get::run(ctx, args); }
  Status operator()(const oauth::OauthCommand& command) const { return oauth::run_oauth_command(ctx, command); }
  Status operator()(const rename::Args& args) const { return rename::run(ctx, args); }
  Status operator()(const list::Args& args) const { return list::run(ctx, args); }
  Status operator()(const runs::RunsCommand& command) const { return runs::run(ctx, command); }
  Status operator()(const sync::SyncCommand& command) const { return sync::run_sync_command(ctx, command); }
  Status operator()(const usage::Args& args) const { return usage::run(ctx, args); }
  Status operator()(const webhooks::WebhooksCommand& command) const {
    return webhooks::run_webhooks_command(ctx, command);
  }
  Status operator()(const Tui&) const { return tui::run(ctx); }
};

}  // namespace

Status check_workers_environment(Context& ctx, const WorkersCommand& command) {
  if (!checks_environment(ctx, command)) return {};
  const config::RunContext& run = ctx.run_context();
  return config::check_workers_json_environment(run.environment, run.project_file, kRedeployCommand);
}

Status run_workers_command(Context& ctx, const WorkersCommand& command, const NotBuilt& not_built) {
  BRV_TRY_STATUS(check_workers_environment(ctx, command));
  return std::visit(Rows{ctx, not_built}, command);
}

}  // namespace brv::commands::workers
