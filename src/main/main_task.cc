#include "main/main_task.h"

#include <cstdio>
#include <variant>

#include "error/render.h"
#include "main/hooks.h"
#include "main/startup.h"

namespace brv::main {

int finish_command(const Status& result, const Invocation& invocation) {
  if (!result) {
    std::fflush(stdout);
    error::render_cli_error(result.error(), invocation.cli().verbose);
    return error::exit_code(result.error());
  }
  if (!std::holds_alternative<commands::shared::UpdateArgs>(invocation.cli().command)) {
    notify_if_update_available(invocation.services());
  }
  return 0;
}

int run_main_task(const std::vector<std::string>& args, const config::Services& services, const CommandRunner& run) {
  auto started = start_up(args, services.env);
  if (const auto* early = std::get_if<EarlyExit>(&started)) return finish_early_exit(*early);
  StartedCommand& command = std::get<StartedCommand>(started);
  Invocation invocation(command.cli, std::move(command.command_path), services);
  const Status result = run(invocation);
  return finish_command(result, invocation);
}

}  // namespace brv::main
