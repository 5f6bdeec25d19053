#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "config/environment.h"
#include "config/project_file.h"
#include "error/cli_error.h"

namespace brv::config {

// The choices of one run that every command may ask for besides its own
// parsed arguments (Context::run_context hands them over).
struct RunContext {
  // The project file chosen for this run (its path: workers.json or
  // app.json, or the file an option or variable names; none when neither
  // applies), read at most once for the whole run: every check, look-up and
  // write of a command takes it from here (Context::project_file to write).
  ProjectFile project_file;
  bool verbose = false;
  bool unsafe_verbose = false;
  // Always set: --env, else the project file's environment, else prod.
  Environment environment = kDefaultEnvironment;
};

// The environment of a run: `option` (--env, else BRIVEL_ENV) when given,
// without reading the project file; else the project file's `environment`;
// else prod. A project file that is there but cannot be read or parsed also
// gives prod, and its error is kept so the run can say so.
struct EnvironmentChoice {
  Environment environment = kDefaultEnvironment;
  std::optional<CliError> unreadable_project_file;
};
EnvironmentChoice choose_environment(std::optional<Environment> option, const ProjectFile& project_file);

// The warning shown when the project file was passed over: the file's error
// (with its cause) and the environment used instead.
std::string unreadable_project_file_warning(const CliError& error);

}  // namespace brv::config
