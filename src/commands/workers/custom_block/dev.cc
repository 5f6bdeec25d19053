/*
 * Runs the custom block dev shell for a worker directory. resolve_worker_directory settles the
 * directory, and the package manager detected there chooses the runner and its arguments. A dimmed
 * line on standard error says what will run, and run_dev_shell starts the runner and waits for it.
 * hand_on_exit_status turns the child's exit status into this command's result.
 */
#include "commands/workers/custom_block/dev.h"

#include <system_error>

#include <fmt/core.h>

#include "commands/workers/custom_block/dev_shell.h"
#include "output/style.h"
#include "package_manager/detection.h"
#include "text/utf8.h"

namespace brv::commands::workers::custom_block::dev {

namespace fs = std::filesystem;

Result<fs::path> resolve_worker_directory(const std::optional<fs::path>& path) {
  std::error_code ec;
  if (!path) {
    // Without a path, the current directory is used as it is: it is neither made canonical nor
    // checked to be a directory.
    fs::path cwd = fs::current_path(ec);
    if (ec) return CliError::io("Failed to determine current directory", error::ErrorSource::make(ec.message()));
    return cwd;
  }
  fs::path canonical = fs::canonical(*path, ec);
  // A missing path is an API error with a hint; any other failure to make it canonical is an I/O
  // error carrying the errno.
  if (ec == std::errc::no_such_file_or_directory) {
    return CliError::api_with_status(fmt::format("Worker directory not found: {}", path->native()), std::nullopt,
                                     "Provide a valid path to a worker directory.");
  }
  if (ec) {
    return CliError::io(fmt::format("Failed to resolve worker directory {}", path->native()),
                        error::ErrorSource::from_errno(ec.value()));
  }
  // The error code of is_directory is not read, so a failed check counts the same as not a
  // directory.
  if (!fs::is_directory(canonical, ec)) {
    return CliError::api_with_status(fmt::format("Path is not a directory: {}", path->native()), std::nullopt,
                                     "Provide a path to a worker directory, not a file.");
  }
  return canonical;
}

Status run(Context& ctx, const Args& args) {
  BRV_TRY(const fs::path dir, resolve_worker_directory(args.path));
  BRV_TRY(const package_manager::PackageManagerKind kind, package_manager::detect_package_manager_kind(dir));

  DevShellLaunch launch;
  launch.program = dev_shell_program(kind);
  launch.args = dev_shell_args(kind, args);
  launch.dir = dir;

  std::string line = fmt::format("Running {} {}", launch.program, dev_shell_command_line(launch.args));
  // The directory is named only when a path was given, and it is shown as the canonical path, not
  // as typed.
  if (args.path) line += fmt::format(" in {}", text::to_utf8_lossy(dir.native()));
  (void)ctx.stderr_stream().write_pieces({output::style::kDim, line, output::style::kReset, "\n"});

  // The dev shell writes on the same standard output: nothing of ours may
  // be left in a buffer behind it.
  (void)ctx.lock_stdout().flush();
  BRV_TRY(const platform::ExitStatus status, run_dev_shell(launch, ctx.env()));
  return hand_on_exit_status(status);
}

}  // namespace brv::commands::workers::custom_block::dev
