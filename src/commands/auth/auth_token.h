#pragma once

#include <string_view>

#include "commands/shared/output_mode_args.h"
#include "commands/shared/sign_in_args.h"
#include "config/run_context.h"
#include "error/result.h"
#include "output/output_mode.h"
#include "output/stdout_lock.h"

// `auth token`: prints the token that API commands would use.
namespace brv::commands::auth {

// --json wins over --plain; with neither, the table form when standard
// output is a terminal (per `terminals`), else plain.
output::OutputMode auth_token_mode(const shared::AuthTokenArgs& args, const platform::TerminalProbe& terminals);

// Writes the token in `mode`: JSON {"token": ...} pretty with a final line
// feed ("Failed to serialize auth token" when it cannot be written as JSON),
// plain "<token>\n", table "TOKEN  <token>\n".
Status write_auth_token(output::StdoutLock& out, std::string_view token, output::OutputMode mode);

// The token from resolve_api_token (BRIVEL_API_TOKEN, else the saved token of
// the resolved workspace), printed on standard output.
Status run_auth_token(const config::RunContext& context, const config::Services& services,
                      const shared::AuthTokenArgs& args);

// `auth` with its one subcommand.
Status run_auth(const config::RunContext& context, const config::Services& services, const shared::auth::Args& args);

}  // namespace brv::commands::auth
