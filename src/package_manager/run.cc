/*
 * Runs a package-manager command with no input and both output streams captured, and picks the
 * text to show when it fails.
 */
#include "package_manager/run.h"

#include "text/utf8.h"

namespace brv::package_manager {

Result<platform::RunOutput> run_captured(const package_manager::PackageManagerCommand& command,
                                         const config::Env& env, std::optional<std::size_t> keep_last_bytes) {
  platform::SpawnOptions options = command.spawn_options(env);
  options.stdin_mode = platform::Stdio::Null;
  options.stdout_mode = platform::Stdio::Pipe;
  options.stderr_mode = platform::Stdio::Pipe;
  // keep_last_bytes is passed through unchanged.
  return platform::run(std::move(options), std::nullopt, std::nullopt, keep_last_bytes);
}

std::string failure_output(const platform::RunOutput& run) {
  // stderr is preferred; stdout is used only when stderr is empty. Invalid UTF-8 is converted
  // lossily instead of failing.
  return text::to_utf8_lossy(run.stderr_text.empty() ? run.stdout_text : run.stderr_text);
}

}  // namespace brv::package_manager
