#include "commands/skills/skills_command.h"

#include "commands/context.h"
#include "commands/not_built.h"
#include "commands/run_leaf.h"

namespace brv::commands::skills {

// The skills logic is still to come: every subcommand parses and then says so.
Status download::run(Context& ctx, const Args&) { return not_built_error(ctx.command_path()); }
Status upload::run(Context& ctx, const Args&) { return not_built_error(ctx.command_path()); }
Status create::run(Context& ctx, const Args&) { return not_built_error(ctx.command_path()); }

Status run_skills_command(Context& ctx, const SkillsCommand& command) { return run_leaf(ctx, command); }

}  // namespace brv::commands::skills
