/*
 * Runs one invocation. start_up either ends early or gives a parsed command, and one Context is
 * built from run_options. The runner (dispatch by default) is called once, and finish_command
 * turns its Status into the exit code.
 */
#include "main/main_task.h"

#include <cstdio>
#include <new>
#include <string>
#include <variant>

#include "main/hooks.h"
#include "main/startup.h"

namespace brv::main {

namespace {
constexpr std::string_view kOutOfMemory = "Not enough memory to finish the command";
}  // namespace

int finish_command(const Status& result, commands::Context& ctx, const Cli& cli) {
  if (!result) {
    (void)ctx.lock_stdout().flush();
    ctx.render_error(result.error());
    return error::exit_code(result.error());
  }
  // The update notice runs only on success, and never after `update` itself.
  if (!std::holds_alternative<commands::shared::UpdateArgs>(cli.command)) notify_if_update_available(ctx);
  return 0;
}

int run_main_task(const std::vector<std::string>& args, const commands::Host& host, const CommandRunner& run) {
  auto started = start_up(args, host.env, host.stdout_file);
  if (const auto* early = std::get_if<EarlyExit>(&started)) return finish_early_exit(*early, host);
  const StartedCommand& command = std::get<StartedCommand>(started);
  commands::RunOptions options = run_options(command.cli);
  // The first argument becomes the program name; with empty args, options keep their default.
  if (!args.empty()) options.program_name = args.front();
  commands::Context ctx(host, std::move(options), command.command_path);
  Status result;
  // Only std::bad_alloc is turned into an error here; other exceptions pass through unchanged.
  try {
    result = run(ctx, command.cli);
  } catch (const std::bad_alloc&) {
    // An input that asks for more memory than the machine has ends the
    // command like any other failure instead of aborting the process.
    result = CliError::message(std::string(kOutOfMemory));
  }
  return finish_command(result, ctx, command.cli);
}

}  // namespace brv::main
