#pragma once

#include <string_view>

#include "commands/context.h"
#include "commands/shared/sign_in_args.h"
#include "error/result.h"
#include "output/output_mode.h"
#include "output/stdout_lock.h"

// `auth token`: prints the token that API commands would use.
namespace brv::commands::auth {

using Args = shared::auth::Args;

// Writes the token in `mode`: JSON {"token": ...} pretty with a final line
// feed ("Failed to serialize auth token" when it cannot be written as JSON),
// plain "<token>\n", table "TOKEN  <token>\n".
Status write_auth_token(output::StdoutLock& out, std::string_view token, output::OutputMode mode);

// `auth token`: the token from resolve_api_token (BRIVEL_API_TOKEN, else the
// saved token of the resolved workspace), printed on standard output in the
// mode of --json / --plain / the terminal.
Status run(Context& ctx, const Args& args);

}  // namespace brv::commands::auth
