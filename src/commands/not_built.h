#pragma once

#include <string>

#include "error/cli_error.h"

namespace brv::commands {

// The error of a command whose module is not in this build:
// "`<command path>` is not built yet" (exit status 1).
CliError not_built_error(const std::string& command_path);

}  // namespace brv::commands
