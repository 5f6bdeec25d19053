#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "config/env.h"

// The sections of the debug report that show a file as it is stored: its
// path, then its text in a ```json block, or "File not found." when it cannot
// be read as text (missing, unreadable, not UTF-8).
namespace brv::commands::debug {

// "## Configuration": config.json in the configuration directory
// ("**Path:** N/A" when the directory cannot be determined).
std::string debug_config_section(const config::Env& env);

// "## Workspace Cache": workspaces.json beside it.
std::string debug_workspace_cache_section(const config::Env& env);

// "## Workers Config": the project file given, else workers.json in the
// working directory; nothing at all when none was given and the working
// directory is unknown. Ends the report, so no empty line follows it.
std::string debug_workers_config_section(const std::optional<std::filesystem::path>& project_file);

}  // namespace brv::commands::debug
