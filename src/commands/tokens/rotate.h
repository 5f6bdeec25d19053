#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/context.h"
#include "commands/shared/sign_in_args.h"
#include "commands/tokens/token_exchange.h"
#include "error/result.h"
#include "output/output_mode.h"
#include "output/stdout_lock.h"

// `brv tokens`: the rotation of an internal connection's API token.
namespace brv::commands::tokens {

using Args = shared::tokens::Args;
using RotateArgs = shared::tokens::rotate::Args;

// The value when present and not empty (spaces count as a value); else the
// usage error "Missing <option>." with the hint "Pass <option>, or set
// <variable>.".
Result<std::string> missing_setting_error(const std::optional<std::string>& value, std::string_view option,
                                          std::string_view variable);

// The new token on standard output: "TOKEN  <token>" (Table), the token
// alone (Plain), each with a line end, or {"expires_in", "token"} as pretty
// JSON.
Status print_rotation_result(output::StdoutLock& out, output::OutputMode mode, const ExchangedToken& token);

// `brv tokens rotate`: signs a client assertion with the connection's key,
// exchanges the current token (from --token-file or BRIVEL_API_TOKEN) for a
// new one at the public API's token endpoint, and saves the new token into
// the token file or prints it. The expiry note and the success line go to
// standard error.
Status run_rotate(Context& ctx, const RotateArgs& args);

// `brv tokens <subcommand>`.
Status run(Context& ctx, const Args& args);

}  // namespace brv::commands::tokens
