#pragma once

#include "commands/context_fwd.h"
#include "commands/skills/skills_tree.h"

// `brv skills <subcommand>`: the chosen subcommand's run, found beside its
// record (commands/run_leaf.h).
namespace brv::commands::skills {

Status run_skills_command(Context& ctx, const SkillsCommand& command);

}  // namespace brv::commands::skills
