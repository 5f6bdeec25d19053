/*
 * Builds the package-manager command lines the program runs and spawns them. A
 * PackageManagerCommand collects the program, arguments, working directory and extra environment.
 * spawn_options turns it into platform spawn options with PATH taken from the given env, and
 * run_package_install spawns a plain install and reports only whether it succeeded.
 */
#include "package_manager/command.h"

#include <fmt/format.h>

#include "package_manager/fs_helpers.h"

namespace brv::package_manager {

namespace fs = std::filesystem;

std::vector<std::string> PackageManagerCommand::argv() const {
  std::vector<std::string> out;
  out.reserve(args.size() + 1);
  out.push_back(program);
  out.insert(out.end(), args.begin(), args.end());
  return out;
}

platform::SpawnOptions PackageManagerCommand::spawn_options(const config::Env& path_env) const {
  std::map<std::string, std::optional<std::string>> changes;
  changes["PATH"] = path_env.raw("PATH");
  // The command's own variables are applied after PATH, so an entry named PATH in env replaces the
  // one taken from path_env.
  for (const auto& [name, value] : env) changes[name] = value;
  platform::SpawnOptions options;
  options.argv = argv();
  options.cwd = cwd;
  options.env = platform::environment_with(changes);
  return options;
}

PackageManagerCommand package_manager_command(PackageManagerKind kind) {
  PackageManagerCommand command;
  command.program = std::string(program_name(kind));
  if (kind == PackageManagerKind::Pnpm) command.arg("--config.verify-deps-before-run=false");
  return command;
}

PackageManagerCommand install_production_dependencies(PackageManagerKind kind, const fs::path& dir) {
  PackageManagerCommand command;
  command.program = std::string(program_name(kind));
  command.current_dir(dir);
  switch (kind) {
    case PackageManagerKind::Pnpm:
      // pnpm uses --frozen-lockfile only when pnpm-lock.yaml exists in dir, and CI=true is set for
      // the run.
      command.arg("install")
          .arg("--prod")
          .arg("--config.enable-global-virtual-store=false")
          .arg("--config.virtual-store-dir=node_modules/.pnpm")
          .arg(path_exists(dir / "pnpm-lock.yaml") ? "--frozen-lockfile" : "--no-frozen-lockfile");
      command.env["CI"] = "true";
      break;
    case PackageManagerKind::Npm:
      // npm ci needs a lockfile, so it is chosen only when package-lock.json or
      // npm-shrinkwrap.json exists; otherwise a plain install runs.
      command.arg(path_exists(dir / "package-lock.json") || path_exists(dir / "npm-shrinkwrap.json") ? "ci" : "install")
          .arg("--omit=dev")
          .arg("--no-audit")
          .arg("--no-fund");
      break;
  }
  return command;
}

Result<bool> run_package_install(PackageManagerKind kind, const fs::path& dir, const config::Env& env) {
  PackageManagerCommand command;
  command.program = std::string(program_name(kind));
  command.arg("install").current_dir(dir);
  platform::SpawnOptions options = command.spawn_options(env);
  // The install's output is discarded, while stdin stays inherited.
  options.stdin_mode = platform::Stdio::Inherit;
  options.stdout_mode = platform::Stdio::Null;
  options.stderr_mode = platform::Stdio::Null;

  platform::Spawned spawned = platform::spawn(options);
  if (!spawned.ok()) {
    // A package manager that is not installed is a failed install, as when
    // a shell reports the command missing; other start failures (a missing
    // directory included) are errors.
    std::error_code ec;
    // Returns false only when the program was not found and dir is an existing directory; a
    // failing is_directory check counts as not a directory and so leads to the error.
    if (spawned.error->not_found() && fs::is_directory(dir, ec)) return false;
    return CliError::io_with_hint(fmt::format("Failed to run {} install", command.program),
                                  fmt::format("Install {}, or make sure it is available on PATH.", command.program),
                                  spawned.error->source());
  }
  BRV_TRY(platform::ExitStatus status, spawned.child->wait());
  return status.success();
}

}  // namespace brv::package_manager
