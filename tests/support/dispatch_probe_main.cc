// `brv`'s main task with a stand-in for the commands: every command prints
// the run context it would be handed on standard output, then succeeds, or
// fails with an exit-carrying error when DISPATCH_PROBE_EXIT_CODE is set.
// Start-up, the environment choice and the end of a command are the real ones.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/context.h"
#include "main/main_task.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  const brv::commands::ProcessHost process;
  return brv::main::run_main_task(args, process.host(), [](brv::commands::Context& ctx, const brv::main::Cli&) -> brv::Status {
    const brv::config::RunContext& context = ctx.run_context();
    std::printf("command=%s\n", ctx.command_path().c_str());
    std::printf("environment=%s\n", std::string(brv::config::environment_text(context.environment)).c_str());
    const auto& project_file = context.project_file.path();
    std::printf("project_file=%s\n", project_file ? project_file->c_str() : "(none)");
    std::printf("verbose=%d unsafe_verbose=%d\n", context.verbose ? 1 : 0, context.unsafe_verbose ? 1 : 0);
    if (auto code = ctx.env().raw("DISPATCH_PROBE_EXIT_CODE")) {
      return brv::CliError::exit("the probe stops here", std::atoi(code->c_str()));
    }
    return {};
  });
}
