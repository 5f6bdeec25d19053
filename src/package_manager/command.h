#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/env.h"
#include "error/result.h"
#include "package_manager/kind.h"
#include "platform/spawn.h"

namespace brv::package_manager {

// A package-manager command line, built but not started. The program runs
// directly with its arguments as they are: no shell is involved.
struct PackageManagerCommand {
  std::string program;  // "npm" or "pnpm"
  std::vector<std::string> args;
  // The working directory; the caller's when not set.
  std::optional<std::filesystem::path> cwd;
  // Variables set on top of the inherited environment.
  std::map<std::string, std::string> env;

  PackageManagerCommand& arg(std::string value) {
    args.push_back(std::move(value));
    return *this;
  }
  PackageManagerCommand& current_dir(std::filesystem::path dir) {
    cwd = std::move(dir);
    return *this;
  }

  // The program followed by its arguments.
  std::vector<std::string> argv() const;

  // Options to start the command with the standard streams inherited (the
  // caller changes them as it needs). The child gets the process
  // environment with `env` applied and with `PATH` taken from `path_env`,
  // so the program is looked up where package_manager_on_path looks.
  platform::SpawnOptions spawn_options(const config::Env& path_env) const;
};

// The base command of a package manager: its program, and for pnpm the
// argument "--config.verify-deps-before-run=false". The caller appends its
// own arguments (such as "run", "build") and chooses the directory.
PackageManagerCommand package_manager_command(PackageManagerKind kind);

// The command that installs only the production dependencies of the
// project in `dir`, run there:
//   pnpm install --prod --config.enable-global-virtual-store=false
//        --config.virtual-store-dir=node_modules/.pnpm
//        --frozen-lockfile (with dir/pnpm-lock.yaml) | --no-frozen-lockfile
//   with CI=true in its environment;
//   npm ci (with dir/package-lock.json or dir/npm-shrinkwrap.json) | npm install,
//        then --omit=dev --no-audit --no-fund.
PackageManagerCommand install_production_dependencies(PackageManagerKind kind, const std::filesystem::path& dir);

// Runs "<program> install" in `dir` with standard input inherited and its
// output discarded, and waits for it. True when it exits with status 0;
// false for any other status, and when the program is not found. Another
// failure to start it is the I/O error "Failed to run <program> install"
// with the hint "Install <program>, or make sure it is available on PATH.".
Result<bool> run_package_install(PackageManagerKind kind, const std::filesystem::path& dir, const config::Env& env);

}  // namespace brv::package_manager
