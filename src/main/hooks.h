#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "commands/context.h"
#include "config/env.h"
#include "config/experiments.h"

// Points where the main task hands over to modules that are built elsewhere:
// the two shell-completion short-cuts of start-up and the update notice at
// the end of a successful command.
namespace brv::main {

// Builds the command tree for the enabled experiments (the same tree the
// main task parses with).
using CommandFactory = std::function<cli::Command()>;

// Answers a dynamic completion request carried by BRV_COMPLETE_PAYLOAD over
// the tree of `enabled`, writing the candidates to `out`. True whenever the
// variable was set, valid request or not (it is removed from the process's
// environment first): the main task then ends at once with status 0.
bool complete_from_payload(const config::EnabledExperiments& enabled, const config::Env& env, std::FILE* out);

// Serves the shell-registration protocol driven by COMPLETE (a registration
// script, or the completions a registered shell asks for, from the words
// after "--" in `args`), building the tree with `factory`. None when the
// variable is unset, empty or "0"; otherwise it is removed from the
// process's environment and the result of the answer: success ends the
// main task with status 0, an error (an unknown shell, a failed write) with
// its own status.
std::optional<Status> serve_completion_registration(const std::vector<std::string>& args, const config::Env& env,
                                                    const CommandFactory& factory, std::FILE* out);

// The daily look for a newer release after a successful command other than
// `update`. Never fails and never changes the exit status.
void notify_if_update_available(commands::Context& ctx);

}  // namespace brv::main
