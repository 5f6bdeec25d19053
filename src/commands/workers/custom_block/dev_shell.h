#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "commands/workers/custom_blocks_args.h"
#include "config/env.h"
#include "error/result.h"
#include "package_manager/kind.h"
#include "platform/spawn.h"

// The custom block dev shell: the Node package below, never installed by
// the program but run through the project's package runner ("npx --yes",
// or "pnpm dlx" in a pnpm project), as the interactive dev shell and as the
// converter of data source samples. The runner is started by its argument
// vector, never through a shell.
namespace brv::commands::workers::custom_block {

inline constexpr std::string_view kDevShellPackage = "@duzidave/ruzuvu-zideri-ved-eduzu";

// "npx" for npm projects (and when nothing is detected), "pnpm" for pnpm.
std::string dev_shell_program(package_manager::PackageManagerKind kind);

// The dev run's arguments: "--yes" (npx) or "dlx" (pnpm), the package, then
// "--port" and the port in decimal as two arguments when a port is given,
// "--json" when asked for, then the passthrough words unchanged.
std::vector<std::string> dev_shell_args(package_manager::PackageManagerKind kind, const dev::Args& options);

// The converter's arguments: the first argument by kind, the package,
// "convert".
std::vector<std::string> convert_command_args(package_manager::PackageManagerKind kind);

// The arguments as one text for the user's eyes: each made valid UTF-8
// (invalid sequences become U+FFFD), joined with single spaces, unquoted.
std::string dev_shell_command_line(const std::vector<std::string>& args);

// How the runner's streams are connected and where it runs.
struct DevShellLaunch {
  std::string program;  // "npx" or "pnpm"
  std::vector<std::string> args;
  std::filesystem::path dir;  // the working directory
  platform::Stdio stdin_mode = platform::Stdio::Inherit;
  platform::Stdio stdout_mode = platform::Stdio::Inherit;
};

// Starts the runner (standard error always inherited; PATH from `env`, the
// rest of the environment the process's). A program not found under its
// plain name is tried once more as "<program>.cmd", whose outcome is final.
// Errors, naming the plain program:
//   user "Could not find <program>." with the install hint of the runner
//   I/O  "Failed to run <program>" with the start error
Result<platform::Child> start_dev_shell(const DevShellLaunch& launch, const config::Env& env);

// Starts the runner with inherited standard streams and waits for it. A
// failed wait is the I/O error "Failed to run <program>".
Result<platform::ExitStatus> run_dev_shell(const DevShellLaunch& launch, const config::Env& env);

// Success for exit status 0; any other status becomes the program's own
// exit code, handed on without a word (error::child_exit).
Status hand_on_exit_status(const platform::ExitStatus& status);

}  // namespace brv::commands::workers::custom_block
