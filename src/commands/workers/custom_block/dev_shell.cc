/*
 * Builds the argument vectors of the dev shell runner and starts it as a child process.
 * dev_shell_program and dev_shell_leading_args pick npx or pnpm from the package manager kind.
 * start_runner spawns through spawn_runner, retries once under a ".cmd" name when the program is
 * not found, and maps a start failure to a user or I/O error. run_dev_shell forces inherited
 * standard input and output and keeps a TerminalSignalsAside for the child's lifetime.
 * hand_on_exit_status then turns the exit status into the command's result.
 */
#include "commands/workers/custom_block/dev_shell.h"

#include <fmt/core.h>

#include "platform/terminal_signals.h"
#include "text/utf8.h"

namespace brv::commands::workers::custom_block {

using package_manager::PackageManagerKind;

namespace {

constexpr std::string_view kNodeInstallHint = "Install Node.js (which provides npx): https://nodejs.org/";
constexpr std::string_view kPnpmInstallHint = "Install pnpm: https://pnpm.io/installation";

std::vector<std::string> dev_shell_leading_args(PackageManagerKind kind) {
  // Every vector begins with these two: pnpm gives "dlx" then the package, and any other kind
  // gives "--yes" then the package.
  return {kind == PackageManagerKind::Pnpm ? "dlx" : "--yes", std::string(kDevShellPackage)};
}

platform::Spawned spawn_runner(const std::string& program, const DevShellLaunch& launch, const config::Env& env,
                               const platform::TerminalSignalsAside* aside) {
  platform::SpawnOptions options;
  // argv[0] is the program name as tried (plain or ".cmd"), followed by the launch arguments
  // unchanged.
  options.argv.reserve(launch.args.size() + 1);
  options.argv.push_back(program);
  options.argv.insert(options.argv.end(), launch.args.begin(), launch.args.end());
  options.cwd = launch.dir;
  options.env = platform::environment_with({{"PATH", env.raw("PATH")}});
  options.stdin_mode = launch.stdin_mode;
  options.stdout_mode = launch.stdout_mode;
  options.stderr_mode = platform::Stdio::Inherit;
  // With an aside, the options are prepared by it before the spawn. start_dev_shell passes none,
  // so its child is started without that preparation.
  if (aside) aside->prepare(options);
  return platform::spawn(options);
}

CliError runner_start_error(const std::string& program, const platform::SpawnError& error) {
  if (error.not_found()) {
    // The hint follows the plain program name: "pnpm" gets the pnpm hint, and every other name
    // gets the Node.js one.
    const std::string_view hint = program == "pnpm" ? kPnpmInstallHint : kNodeInstallHint;
    return error::user_error_with_hint(fmt::format("Could not find {}.", program), std::string(hint));
  }
  return CliError::io(fmt::format("Failed to run {}", program), error.source());
}

// Starts the runner, trying "<program>.cmd" once when the plain name is not
// found. With `aside`, the runner gets the terminal's signals back.
Result<platform::Child> start_runner(const DevShellLaunch& launch, const config::Env& env,
                                     const platform::TerminalSignalsAside* aside) {
  platform::Spawned spawned = spawn_runner(launch.program, launch, env, aside);
  // The retry happens only on not-found. Its error, even a second not-found, is the one reported,
  // still naming the plain program.
  if (!spawned.ok() && spawned.error->not_found()) spawned = spawn_runner(launch.program + ".cmd", launch, env, aside);
  if (!spawned.ok()) return runner_start_error(launch.program, *spawned.error);
  return std::move(*spawned.child);
}

}  // namespace

std::string dev_shell_program(PackageManagerKind kind) { return kind == PackageManagerKind::Pnpm ? "pnpm" : "npx"; }

std::vector<std::string> dev_shell_args(PackageManagerKind kind, const dev::Args& options) {
  std::vector<std::string> args = dev_shell_leading_args(kind);
  if (options.port) {
    args.emplace_back("--port");
    args.push_back(std::to_string(*options.port));
  }
  if (options.json) args.emplace_back("--json");
  args.insert(args.end(), options.passthrough.begin(), options.passthrough.end());
  return args;
}

std::vector<std::string> convert_command_args(PackageManagerKind kind) {
  std::vector<std::string> args = dev_shell_leading_args(kind);
  args.emplace_back("convert");
  return args;
}

// Arguments are not quoted, so one holding a space reads as two words in the shown line.
std::string dev_shell_command_line(const std::vector<std::string>& args) {
  std::string line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) line.push_back(' ');
    line += text::to_utf8_lossy(args[i]);
  }
  return line;
}

Result<platform::Child> start_dev_shell(const DevShellLaunch& launch, const config::Env& env) {
  return start_runner(launch, env, nullptr);
}

Result<platform::ExitStatus> run_dev_shell(const DevShellLaunch& launch, const config::Env& env) {
  // The copy leaves the caller's launch untouched while both streams are forced to Inherit.
  DevShellLaunch inherited = launch;
  inherited.stdin_mode = platform::Stdio::Inherit;
  inherited.stdout_mode = platform::Stdio::Inherit;
  // The dev shell owns the terminal until it ends: Ctrl+C is its to handle,
  // and this process waits for its exit code.
  const platform::TerminalSignalsAside aside;
  // The aside is a local, so it stays in place across both the start and the wait and is released
  // when this function returns.
  BRV_TRY(platform::Child child, start_runner(inherited, env, &aside));
  Result<platform::ExitStatus> status = child.wait();
  // Only the wait error's source is kept; the message names the plain program even when the ".cmd"
  // name was the one started.
  if (!status) return CliError::io(fmt::format("Failed to run {}", launch.program), status.error().source_ptr());
  return *status;
}

Status hand_on_exit_status(const platform::ExitStatus& status) {
  if (status.success()) return {};
  return error::child_exit(status.code);
}

}  // namespace brv::commands::workers::custom_block
