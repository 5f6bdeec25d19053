#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "commands/doctor/doctor_check.h"
#include "config/environment.h"
#include "config/global_config.h"
#include "config/project_file.h"
#include "config/session.h"
#include "config/workspaces_cache.h"
#include "error/result.h"

// The checks of the local set-up, each made from the outcome of the look-up
// it reports on, so the look-ups stay in one place (the doctor command) and
// every rule here can be tried with any outcome.
namespace brv::commands::doctor {

// What the set-up checks read that later checks reuse; each is absent when
// its read failed (or, for the project file, when there is none).
struct SetupFindings {
  std::optional<config::GlobalConfig> config;
  std::optional<config::WorkspacesCache> workspaces;
  std::optional<config::WorkersLocalConfig> project;
};

// "CLI version": `current` against the latest release (or the failure to
// read it, which is not shown).
DoctorCheck cli_version_check(const Result<std::string>& latest, std::string_view current);

// "Config": one result for the directory and the two files, all three read
// whatever the others gave. Keeps in `findings` what the later checks may
// use: nothing when the directory is unknown; the cache without the
// configuration when config.json failed; the configuration without the
// cache when workspaces.json failed.
DoctorCheck config_check(const Result<std::filesystem::path>& dir, Result<config::GlobalConfig> config,
                         Result<config::WorkspacesCache> workspaces, SetupFindings& findings);

// "workers.json" (whatever the file is called): none without a file;
// keeps the file read in `findings`.
std::optional<DoctorCheck> workers_json_check(Result<std::optional<config::WorkersLocalConfig>> project,
                                              config::Environment environment, SetupFindings& findings);

// "Environment": none in prod; else "<env> → <url>" (`url_text` as
// print_url renders it for standard error), a warning when the project file
// names another environment.
std::optional<DoctorCheck> environment_check(config::Environment environment, std::string_view url_text,
                                             const SetupFindings& findings);

// "Default workspace": config.json's default for the environment.
DoctorCheck default_workspace_check(config::Environment environment, const SetupFindings& findings);

// "Resolved workspace": the workspace the other commands would use, and
// where it comes from.
DoctorCheck resolved_workspace_check(const Result<config::ResolvedWorkspace>& resolved,
                                     config::Environment environment, const SetupFindings& findings);

}  // namespace brv::commands::doctor
