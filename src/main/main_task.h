#pragma once

#include <functional>
#include <string>
#include <vector>

#include "commands/context.h"
#include "error/result.h"
#include "main/dispatch.h"

// The main task: start-up, one top-level command, and the end of the command.
namespace brv::main {

// Runs the parsed command with the run's context. The program passes
// `dispatch`; a test program passes its own to watch what a command is
// handed.
using CommandRunner = std::function<Status(commands::Context&, const Cli&)>;

// The end of a command. An error: standard output flushed, the error
// rendered on standard error (its causes only with --verbose), its exit
// status returned. Success: the update notice unless the command was
// `update`, then 0.
int finish_command(const Status& result, commands::Context& ctx, const Cli& cli);

// The whole main task over `args` (program name first) in the outside world
// of `host`: start-up, then one context for the command, built once. Returns
// the process exit status; everything it prints is already written.
int run_main_task(const std::vector<std::string>& args, const commands::Host& host,
                  const CommandRunner& run = dispatch);

}  // namespace brv::main
