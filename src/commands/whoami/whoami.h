#pragma once

#include <string_view>

#include "commands/shared/sign_in_args.h"
#include "config/run_context.h"
#include "error/result.h"
#include "output/stdout_lock.h"

namespace brv::commands::whoami {

using Args = shared::whoami::Args;

// `brv whoami` once the token of the run is known (BRIVEL_API_TOKEN, else
// the saved token of the resolved workspace): resolves the Brivel-Version
// value and the public API base URL, asks "/v1/users/me" and prints the
// identity as a table, a tab-separated line or the raw JSON answer on
// standard output.
Status run(const config::RunContext& context, const config::Services& services, const Args& args,
           std::string_view token);

// The same, printing through `out`.
Status run(const config::RunContext& context, const config::Services& services, const Args& args,
           std::string_view token, output::StdoutLock& out);

}  // namespace brv::commands::whoami
