#include "package_manager/run.h"

#include "text/utf8.h"

namespace brv::package_manager {

Result<platform::RunOutput> run_captured(const package_manager::PackageManagerCommand& command,
                                         const config::Env& env) {
  platform::SpawnOptions options = command.spawn_options(env);
  options.stdin_mode = platform::Stdio::Null;
  options.stdout_mode = platform::Stdio::Pipe;
  options.stderr_mode = platform::Stdio::Pipe;
  return platform::run(std::move(options));
}

std::string failure_output(const platform::RunOutput& run) {
  return text::to_utf8_lossy(run.stderr_text.empty() ? run.stdout_text : run.stderr_text);
}

}  // namespace brv::package_manager
