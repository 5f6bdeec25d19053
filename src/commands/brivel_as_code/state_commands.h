#pragma once

#include "commands/brivel_as_code/state_args.h"
#include "commands/context_fwd.h"

// `brv brivel-as-code list` (also `state list`), `state show` and `state rm`:
// the saved states of the run's environment, read and removed locally.
namespace brv::commands::brivel_as_code {

Status as_code_state_list(Context& ctx, const StateListArgs& args);
Status as_code_state_show(Context& ctx, const StateShowArgs& args);
Status as_code_state_rm(Context& ctx, const StateRmArgs& args);

}  // namespace brv::commands::brivel_as_code
