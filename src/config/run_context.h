#pragma once

#include <filesystem>
#include <optional>

#include "config/env.h"
#include "config/environment.h"

namespace brv::platform {
class Clock;
class TerminalProbe;
}  // namespace brv::platform

namespace brv::config {

// The outside world a command touches besides its arguments: environment
// variables, the clock and the terminal checks. main() hands every command
// the real ones; tests substitute their own.
struct Services {
  const Env& env;
  platform::Clock& clock;
  const platform::TerminalProbe& terminals;
};

// What the dispatch hands every command besides its own parsed arguments.
struct RunContext {
  // The project file chosen for this run (workers.json or app.json, or the
  // file an option or variable names); none when neither applies.
  std::optional<std::filesystem::path> project_file;
  bool verbose = false;
  bool unsafe_verbose = false;
  // Always set: --env, else the project file's environment, else prod.
  Environment environment = kDefaultEnvironment;
};

}  // namespace brv::config
