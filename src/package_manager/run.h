#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "config/env.h"
#include "error/result.h"
#include "package_manager/command.h"
#include "platform/spawn.h"

// Package-manager commands of a local build: run to completion with no
// standard input and both outputs captured.
namespace brv::package_manager {

// Runs `command` with PATH taken from `env` and waits for it. The result
// tells whether the program could be started. With `keep_last_bytes` only
// the end of each output is kept (see platform::run).
Result<platform::RunOutput> run_captured(const package_manager::PackageManagerCommand& command,
                                         const config::Env& env,
                                         std::optional<std::size_t> keep_last_bytes = std::nullopt);

// What a failed run is reported with: its standard error when that is not
// empty, otherwise its standard output, decoded as UTF-8 with ill-formed
// sequences replaced by U+FFFD, not trimmed.
std::string failure_output(const platform::RunOutput& run);

}  // namespace brv::package_manager
