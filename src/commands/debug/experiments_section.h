#pragma once

#include <string>

#include "config/env.h"

namespace brv::commands::debug {

// "## Experiments": one "- `<name>`" line per experiment config.json
// enables, in stored order; "No experiments enabled." without any (a missing
// file included); "Could not read config." when the file cannot be read or
// parsed. BRIVEL_CLI_EXPERIMENTS is not consulted.
std::string debug_experiments_section(const config::Env& env);

}  // namespace brv::commands::debug
