#include "commands/skills/skills_command.h"

#include "commands/run_leaf.h"

namespace brv::commands::skills {

// The subcommands' runs live beside their flows: download.cc, upload.cc and
// create.cc.
Status run_skills_command(Context& ctx, const SkillsCommand& command) { return run_leaf(ctx, command); }

}  // namespace brv::commands::skills
