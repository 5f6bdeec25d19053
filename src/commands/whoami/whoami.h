#pragma once

#include "commands/context.h"
#include "commands/shared/sign_in_args.h"
#include "error/result.h"

namespace brv::commands::whoami {

using Args = shared::whoami::Args;

// `brv whoami`: takes the token of the run (BRIVEL_API_TOKEN, else the saved
// token of the resolved workspace), resolves the Brivel-Version value and
// the public API base URL, asks "/v1/users/me" and prints the identity as a
// table, a tab-separated line or the raw JSON answer on standard output.
Status run(Context& ctx, const Args& args);

}  // namespace brv::commands::whoami
