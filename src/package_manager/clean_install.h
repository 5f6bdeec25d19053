#pragma once

#include <filesystem>

#include "config/env.h"
#include "error/result.h"
#include "package_manager/kind.h"

// A clean production install of a project's dependencies in a directory of
// its own; the project's node_modules is never touched.
namespace brv::package_manager {

// Stages the project in `dependency_dir`: its package.json without the
// top-level "scripts" member, written as compact JSON, and a copy of each
// package-manager file of `kind` that the project has.
//
// Errors: the I/O errors "Failed to read package.json", "Failed to stage
// package.json", "Failed to stage <file name>"; the JSON error "Failed to
// parse package.json".
Status stage_production_project(const std::filesystem::path& project_dir, const std::filesystem::path& dependency_dir,
                                package_manager::PackageManagerKind kind);

// Installs the production dependencies in `dependency_dir` with the
// package manager's production install, PATH taken from `env`.
//
// Errors: the I/O error "Failed to install production dependencies with
// <pm>" with the hint "Install <pm>, or make sure it is available on
// PATH." when it cannot be started; the user error "Production dependency
// install with <pm> failed:\n<output>" with its hint when it fails.
Status install_production_project(const std::filesystem::path& dependency_dir,
                                  package_manager::PackageManagerKind kind, const config::Env& env);

}  // namespace brv::package_manager
