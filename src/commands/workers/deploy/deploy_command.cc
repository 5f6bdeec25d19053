/*
 * Runs `brv workers deploy`: it checks the workers environment, deploys the project, and prints
 * the summary in the requested output mode.
 */
#include "commands/workers/deploy_args.h"

#include "commands/context.h"
#include "commands/workers/deploy/deploy_flow.h"
#include "commands/shared/workers_prologue.h"

namespace brv::commands::workers::deploy {

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  const output::OutputMode mode = ctx.output_mode(args.output);
  const DeployOptions options{args.name, args.local_build, args.no_git, args.yes};
  BRV_TRY(std::optional<DeploySummary> summary, deploy_project(ctx, options));
  // An empty summary means the user declined, and the command then ends successfully with no
  // output.
  if (!summary) return {};
  return print_deploy_summary(ctx, *summary, mode);
}

}  // namespace brv::commands::workers::deploy
