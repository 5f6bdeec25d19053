#pragma once

// Where saved as-code states live and how they are named, written and
// shown: <config dir>/brivel-as-code/<environment>/<workspace ID>/<name>.json.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/brivel_as_code/saved_state.h"
#include "config/env.h"
#include "config/environment.h"
#include "config/session.h"
#include "error/result.h"

namespace brv::commands::brivel_as_code {

inline constexpr std::string_view kStoreDirName = "brivel-as-code";

// <config dir>/brivel-as-code/<environment>: the environment's store.
Result<std::filesystem::path> state_store_dir(const config::Env& env, config::Environment environment);

// Refuses an empty workspace ID, "." and "..", and any ID holding "/" or
// "\": "Invalid workspace ID '{}'." with its hint.
Status validate_workspace_dir_name(std::string_view workspace_id);

// The named state's file. The workspace ID is checked before the
// configuration directory is looked up; the name is not checked (see
// validate_state_name). Nothing is created.
Result<std::filesystem::path> state_file_path(const config::Env& env, config::Environment environment,
                                              std::string_view workspace_id, std::string_view name);

// Names of ASCII letters, digits, ".", "_" and "-" only, not empty.
Status validate_state_name(std::string_view name);

struct NamedState {
  std::string workspace_id;
  std::filesystem::path path;
};

// The workspace of the run, then the name check, then the file's path.
Result<NamedState> resolve_named_state(const config::Env& env, config::Environment environment,
                                       const config::ProjectFile& project_file, std::string_view name);

// Creates the parent directories and writes the state's text through a
// temporary file renamed into place, so a crash never leaves half a mapping.
Status write_state_file(const std::filesystem::path& path, const SavedState& state);

// The state an apply writes: the pointers it worked with, the run's result
// pointers over them, and `meta` in place of any earlier meta.
SavedState build_next_state(const SavedState& applied, const ResourcePointers& result_pointers, StateMeta meta);

// {"createdRecordCounts": ..., "resourceIdToResourcePointers": ..., "stateFile": "<path>"}.
nlohmann::json state_summary_value(const SavedState& state, const std::map<std::string, std::uint64_t>& counts,
                                   const std::filesystem::path& state_file);

// "1 database, 2 page"; "no new records" when empty.
std::string created_records_summary(const std::map<std::string, std::uint64_t>& counts);

// The canonical absolute path when it resolves, else the path as given.
std::string script_display_path(const std::filesystem::path& script);

// Workspace ID to name from the workspaces cache; empty on any failure.
std::map<std::string, std::string> cached_workspace_names(const config::Env& env, config::Environment environment);

// "<name> (<id>)" when the cache knows the ID, else the ID.
std::string workspace_label(const config::Env& env, config::Environment environment, std::string_view workspace_id);
// "<name> (<first 8 characters of the ID>…)" with a name, else the ID.
std::string short_workspace_label(const std::optional<std::string>& name, std::string_view workspace_id);

}  // namespace brv::commands::brivel_as_code
