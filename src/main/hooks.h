#pragma once

#include <functional>

#include "cli/command.h"
#include "commands/context.h"
#include "config/env.h"
#include "config/experiments.h"

// Points where the main task hands over to modules that are built elsewhere:
// the two shell-completion short-cuts of start-up and the update notice at
// the end of a successful command. Their bodies are filled in by those
// modules; the main task already calls them at the right moments.
namespace brv::main {

// Builds the command tree for the enabled experiments (the same tree the
// main task parses with).
using CommandFactory = std::function<cli::Command()>;

// Answers a dynamic completion request carried by BRV_COMPLETE_PAYLOAD over
// the tree of `enabled`. True when such a request was present and answered:
// the main task then ends at once with status 0.
bool complete_from_payload(const config::EnabledExperiments& enabled, const config::Env& env);

// Serves the shell-registration protocol driven by COMPLETE (a registration
// script, or the completions a registered shell asks for), building the tree
// with `factory`. True when the variable asked for it and the answer was
// written: the main task then ends with status 0.
bool serve_completion_registration(const config::Env& env, const CommandFactory& factory);

// The daily look for a newer release after a successful command other than
// `update`. Never fails and never changes the exit status.
void notify_if_update_available(commands::Context& ctx);

}  // namespace brv::main
