/*
 * Answers an apps command that has no logic with the not-built error, after first preparing its
 * run context.
 */
#include "commands/apps/not_built_run.h"

#include "commands/context.h"
#include "commands/not_built.h"

namespace brv::commands::apps {

Status answer_not_built(Context& ctx) {
  (void)ctx.run_context();
  return not_built_error(ctx.command_path());
}

}  // namespace brv::commands::apps
