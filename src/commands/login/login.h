#pragma once

#include <cstdint>
#include <string>

#include "commands/context.h"
#include "commands/shared/sign_in_args.h"
#include "config/environment.h"
#include "error/result.h"
#include "output/prompt.h"

// `login` and `login poll`: the interactive sign-in with the workspace
// picker, the two-step sign-in for agents and scripts, and its second step.
namespace brv::commands::login {

using Args = shared::LoginArgs;

inline constexpr const char* kLogInToNewWorkspace = "Log in to new workspace";

// "brv login poll", followed by " --env <name>" outside prod.
std::string poll_command_text(config::Environment environment);

// `login poll` runs the poll; --no-browser, or standard input or standard
// error not a terminal, runs the two-step start; otherwise the picker.
Status run(Context& ctx, const Args& args);

// Picks a signed-in workspace of the environment or signs in with the
// browser (no cached workspace, "Log in to new workspace", or a chosen
// workspace without a saved token). `terminal` is where the picker runs.
Status choose_login_workspace(Context& ctx, const output::PromptTerminal& terminal);

// Starts a session, keeps it as the pending login and prints on standard
// output what the user opens, compares and runs next, plus the hint for
// agents on standard error.
Status start_two_step_login(Context& ctx);

// Redeems the pending login and saves the credentials it hands out.
Status run_login_poll(Context& ctx);

// Whole seconds since 1970-01-01 UTC on the context's clock.
std::uint64_t unix_seconds(const Context& ctx);

}  // namespace brv::commands::login
