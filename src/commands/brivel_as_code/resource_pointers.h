#pragma once

// Loading a saved state (older mapping forms folded into resource pointers),
// checking that it belongs to the current workspace, and anchoring a
// project's intents to that workspace.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/brivel_as_code/saved_state.h"
#include "error/result.h"

namespace brv::commands::brivel_as_code {

// A legacy mapping turned into a pointer, or why it could not be (the detail
// of the migration error).
struct LegacyConversion {
  std::optional<nlohmann::json> pointer;
  std::string detail;
};

// A legacy pointer {"table", "id", "spaceId", ...}: "type" takes the table
// type and "table" goes; other members stay.
LegacyConversion convert_legacy_pointer(std::string_view resource_id, const nlohmann::json& legacy);
// A legacy property mapping (the property ID as a string) as a
// "collection_property" pointer of `workspace_id`.
LegacyConversion convert_legacy_property(std::string_view resource_id, const nlohmann::json& legacy,
                                         std::string_view workspace_id);

// The state at `path`: none when the file does not exist; "Failed to read
// state file", "Failed to parse state file" or "Failed to migrate state
// file <path>: <detail>" (with its hint) otherwise. Never writes the file.
Result<std::optional<SavedState>> load_state_file(const std::filesystem::path& path);

// Fails when the meta or a space pointer names another workspace.
Status check_state_workspace(const SavedState& state, std::string_view workspace_id);

// Checks the state, finds the workspace anchor among the intents (declared
// space, then teamspace parents, then undeclared parents of pages and
// databases) and maps it to the workspace unless the state already maps it.
// Without a state, a new one (no meta) holding only the anchor.
Result<SavedState> anchor_workspace(const std::optional<SavedState>& state, std::string_view workspace_id,
                                    const nlohmann::json& intents);

}  // namespace brv::commands::brivel_as_code
