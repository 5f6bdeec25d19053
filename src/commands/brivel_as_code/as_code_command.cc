/*
 * Connects each parsed `brivel-as-code` record to its implementation. new_::run goes to the
 * project scaffolding, and one `run` overload per argument type forwards apply and the state
 * commands.
 */
#include "commands/brivel_as_code/as_code_tree.h"

#include "commands/brivel_as_code/apply.h"
#include "commands/brivel_as_code/new_project.h"
#include "commands/brivel_as_code/state_commands.h"
#include "commands/context.h"

namespace brv::commands::brivel_as_code {

Status new_::run(Context& ctx, const Args& args) { return create_as_code_project(ctx, args); }

Status run(Context& ctx, const ApplyArgs& args) { return as_code_apply(ctx, args); }
// StateListArgs is the record for both the top-level `list` and `state list`, so both reach
// as_code_state_list.
Status run(Context& ctx, const StateListArgs& args) { return as_code_state_list(ctx, args); }
Status run(Context& ctx, const StateShowArgs& args) { return as_code_state_show(ctx, args); }
Status run(Context& ctx, const StateRmArgs& args) { return as_code_state_rm(ctx, args); }

}  // namespace brv::commands::brivel_as_code
