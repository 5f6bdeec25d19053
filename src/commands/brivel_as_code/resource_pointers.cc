/*
 * Loads, migrates and anchors as-code state. load_state_file reads the file and drops legacy
 * entries that resource_id_to_resource_pointers already covers. It converts legacy pointer
 * mappings (table becomes type) and legacy property mappings (bound to the workspace found by
 * legacy_workspace_binding) into typed pointers, then merges them with the current ones.
 * check_state_workspace refuses a state whose meta or space pointers name another workspace.
 * anchor_workspace uses find_workspace_anchor to pick the intents' workspace resourceId and maps
 * it to the current workspace unless the state already maps it.
 */
#include "commands/brivel_as_code/resource_pointers.h"

#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "config/record_text.h"
#include "config/state_file.h"
#include "records/record_reader.h"

namespace brv::commands::brivel_as_code {

namespace {

constexpr const char* kDuplicateMappingHint = "Remove one duplicate mapping, then run the command again.";
constexpr const char* kLegacyPointerHint = "Update the state file with a valid pointer, or start a new named state.";
constexpr const char* kLegacyPropertyHint =
    "Apply from a state produced by a prior successful run, or start a new named state.";

// The member `key` of `value` when `value` is an object and the member a string.
const std::string* pointer_string_member(const nlohmann::json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  auto found = value.find(key);
  if (found == value.end() || !found->is_string()) return nullptr;
  return found->get_ptr<const std::string*>();
}

bool pointer_has_type(const nlohmann::json& value, std::string_view type) {
  const std::string* found = pointer_string_member(value, "type");
  return found != nullptr && *found == type;
}

CliError migration_error(const std::filesystem::path& path, std::string_view detail, const char* hint) {
  return error::user_error_with_hint(fmt::format("Failed to migrate state file {}: {}", path.string(), detail), hint);
}

// The workspace that converted property mappings are bound to.
std::optional<std::string> legacy_workspace_binding(const RawState& raw, const ResourcePointers& converted) {
  if (raw.meta) return raw.meta->workspace_id;
  for (const ResourcePointers* map : {&raw.resource_id_to_resource_pointers, &converted}) {
    for (const auto& [resource_id, pointer] : *map) {
      if (!pointer_has_type(pointer, "space")) continue;
      // When "id" exists but is not a string, this pointer yields nothing, and spaceId is not
      // tried in its place.
      const char* member = pointer.contains("id") ? "id" : "spaceId";
      if (const std::string* id = pointer_string_member(pointer, member)) return *id;
    }
  }
  std::set<std::string> space_ids;
  for (const ResourcePointers* map : {&raw.resource_id_to_resource_pointers, &converted}) {
    for (const auto& [resource_id, pointer] : *map) {
      // Property pointers are skipped, so existing collection_property spaceIds never decide the
      // binding.
      if (!pointer.is_object() || pointer_has_type(pointer, "collection_property")) continue;
      if (const std::string* id = pointer_string_member(pointer, "spaceId")) space_ids.insert(*id);
    }
  }
  // No spaceId at all, or two or more distinct ones, give no binding.
  if (space_ids.size() == 1) return *space_ids.begin();
  return std::nullopt;
}

// The parent resourceId of an intent whose "parent" is {"type": "resourceId", "resourceId": "<string>"}.
const std::string* intent_parent_resource_id(const nlohmann::json& intent) {
  if (!intent.is_object()) return nullptr;
  auto parent = intent.find("parent");
  if (parent == intent.end() || !pointer_has_type(*parent, "resourceId")) return nullptr;
  return pointer_string_member(*parent, "resourceId");
}

// The anchor of the intents, by rank: declared space, teamspace parent,
// undeclared parent of pages and databases.
Result<std::string> find_workspace_anchor(const nlohmann::json& intents) {
  static const nlohmann::json kNoIntents = nlohmann::json::array();
  const nlohmann::json& list = intents.is_array() ? intents : kNoIntents;
  std::set<std::string> spaces;
  std::set<std::string> teamspace_parents;
  for (const auto& intent : list) {
    const std::string* type = pointer_string_member(intent, "type");
    if (type == nullptr) continue;
    if (*type == "space") {
      if (const std::string* id = pointer_string_member(intent, "resourceId")) spaces.insert(*id);
    } else if (*type == "teamspace") {
      if (const std::string* parent = intent_parent_resource_id(intent)) teamspace_parents.insert(*parent);
    }
  }
  if (spaces.size() >= 2) {
    return CliError::make(CliError::Kind::User,
                          "The script declares multiple spaces. Keep one workspace anchor in the script.");
  }
  if (spaces.size() == 1) return *spaces.begin();
  if (teamspace_parents.size() >= 2) {
    return CliError::make(CliError::Kind::User,
                          "The script declares teamspaces with multiple parent resourceIds. Keep one workspace "
                          "anchor in the script.");
  }
  if (teamspace_parents.size() == 1) return *teamspace_parents.begin();

  // Declared ids are every intent's resourceId plus the resourceIds of database dataSources, so a
  // page under a data source in the export is not taken as a workspace parent.
  std::set<std::string> declared;
  for (const auto& intent : list) {
    if (const std::string* id = pointer_string_member(intent, "resourceId")) declared.insert(*id);
    if (!pointer_has_type(intent, "database")) continue;
    auto sources = intent.find("dataSources");
    if (sources == intent.end() || !sources->is_array()) continue;
    for (const auto& source : *sources) {
      if (const std::string* id = pointer_string_member(source, "resourceId")) declared.insert(*id);
    }
  }
  std::set<std::string> undeclared;
  for (const auto& intent : list) {
    if (!pointer_has_type(intent, "page") && !pointer_has_type(intent, "database")) continue;
    const std::string* parent = intent_parent_resource_id(intent);
    // Empty parent ids are ignored. Example: page P1 with parent "root" and page P2 with parent
    // "P1", where P1 is declared, give the anchor "root".
    if (parent != nullptr && !parent->empty() && declared.count(*parent) == 0) undeclared.insert(*parent);
  }
  if (undeclared.size() >= 2) {
    return error::user_error_with_hint(
        fmt::format("Cannot determine the workspace: exported pages and databases have multiple undeclared "
                    "parents: {}.",
                    fmt::join(undeclared, ", ")),
        "Use one shared workspace parent resourceId. Include any other parent pages or data sources in the export.");
  }
  if (undeclared.size() == 1) return *undeclared.begin();
  return error::user_error_with_hint("No workspace anchor found in the intents.",
                                     "Declare a workspace (e.g. brivel.space({...})), or use one shared undeclared "
                                     "parent resourceId for exported pages and databases.");
}

}  // namespace

// Requires an object with a non-empty string table and string id and spaceId. The copy keeps all
// other members, drops table and sets type to its value, overwriting any type already there.
// Example: {"table":"page","id":"a","spaceId":"s"} becomes {"id":"a","spaceId":"s","type":"page"}.
LegacyConversion convert_legacy_pointer(std::string_view resource_id, const nlohmann::json& legacy) {
  if (!legacy.is_object()) {
    return {std::nullopt, fmt::format("legacy pointer for resourceId '{}' is not an object.", resource_id)};
  }
  const std::string* table = pointer_string_member(legacy, "table");
  if (table == nullptr || table->empty()) {
    return {std::nullopt, fmt::format("legacy pointer for resourceId '{}' has no table type.", resource_id)};
  }
  for (const char* member : {"id", "spaceId"}) {
    if (pointer_string_member(legacy, member) == nullptr) {
      return {std::nullopt,
              fmt::format("legacy pointer for resourceId '{}' has no string {}.", resource_id, member)};
    }
  }
  nlohmann::json pointer = legacy;
  std::string type = *table;
  pointer.erase("table");
  pointer["type"] = std::move(type);
  return {std::move(pointer), {}};
}

// A string property id becomes a collection_property pointer whose spaceId is the given workspace.
LegacyConversion convert_legacy_property(std::string_view resource_id, const nlohmann::json& legacy,
                                         std::string_view workspace_id) {
  if (!legacy.is_string()) {
    return {std::nullopt, fmt::format("legacy property mapping for resourceId '{}' is not a string.", resource_id)};
  }
  return {nlohmann::json{{"id", legacy}, {"spaceId", std::string(workspace_id)}, {"type", "collection_property"}},
          {}};
}

// Returns an empty optional when read_state_file yields no text, and an error when the file cannot
// be read or parsed.
Result<std::optional<SavedState>> load_state_file(const std::filesystem::path& path) {
  BRV_TRY(std::optional<std::string> text,
          config::read_state_file(path, fmt::format("Failed to read state file {}", path.string())));
  if (!text) return std::optional<SavedState>();
  BRV_TRY(RawState raw,
          config::record_from_text<RawState>(*text, fmt::format("Failed to parse state file {}", path.string())));

  // Legacy entries whose resourceId already has a current pointer are erased before any check, so
  // they are neither validated nor converted.
  for (auto* legacy : {&raw.resource_id_to_pointer_mappings, &raw.resource_id_to_property_id_mappings}) {
    for (auto it = legacy->begin(); it != legacy->end();) {
      it = raw.resource_id_to_resource_pointers.count(it->first) != 0 ? legacy->erase(it) : std::next(it);
    }
  }
  // An id still present in both legacy maps is refused, because the conversion would be ambiguous.
  for (const auto& [resource_id, value] : raw.resource_id_to_pointer_mappings) {
    if (raw.resource_id_to_property_id_mappings.count(resource_id) != 0) {
      return migration_error(path, fmt::format("resourceId '{}' appears in both legacy mapping fields.", resource_id),
                             kDuplicateMappingHint);
    }
  }

  ResourcePointers converted;
  for (const auto& [resource_id, value] : raw.resource_id_to_pointer_mappings) {
    LegacyConversion conversion = convert_legacy_pointer(resource_id, value);
    if (!conversion.pointer) return migration_error(path, conversion.detail, kLegacyPointerHint);
    converted[resource_id] = std::move(*conversion.pointer);
  }
  // A workspace binding is needed only when property mappings remain, so a state with only pointer
  // mappings never fails on it.
  if (!raw.resource_id_to_property_id_mappings.empty()) {
    std::optional<std::string> binding = legacy_workspace_binding(raw, converted);
    if (!binding) {
      return migration_error(path,
                             "legacy property mappings cannot be migrated because the state has no workspace binding.",
                             kLegacyPropertyHint);
    }
    for (const auto& [resource_id, value] : raw.resource_id_to_property_id_mappings) {
      LegacyConversion conversion = convert_legacy_property(resource_id, value, *binding);
      if (!conversion.pointer) return migration_error(path, conversion.detail, kLegacyPropertyHint);
      converted[resource_id] = std::move(*conversion.pointer);
    }
  }

  // After the erase above, converted and current keys never overlap, so the merge keeps every
  // entry from both.
  SavedState state;
  state.resource_id_to_resource_pointers = std::move(converted);
  for (auto& [resource_id, pointer] : raw.resource_id_to_resource_pointers) {
    state.resource_id_to_resource_pointers[resource_id] = std::move(pointer);
  }
  state.meta = std::move(raw.meta);
  return std::optional<SavedState>(std::move(state));
}

// The meta check comes first. Then every space pointer's id and spaceId that are strings must
// equal the workspace, and non-string members are ignored. Example:
// {"type":"space","id":"w1","spaceId":"w2"} in workspace w2 fails and reports w1.
Status check_state_workspace(const SavedState& state, std::string_view workspace_id) {
  if (state.meta && state.meta->workspace_id != workspace_id) {
    return error::user_error_with_hint(
        fmt::format("The state file was written for workspace '{}', but the current workspace is '{}'.",
                    state.meta->workspace_id, workspace_id),
        "Pass a state file for this workspace, or log in to the matching workspace.");
  }
  for (const auto& [resource_id, pointer] : state.resource_id_to_resource_pointers) {
    if (!pointer_has_type(pointer, "space")) continue;
    const std::string* differing = nullptr;
    for (const char* member : {"id", "spaceId"}) {
      const std::string* value = pointer_string_member(pointer, member);
      if (value != nullptr && *value != workspace_id) {
        differing = value;
        break;
      }
    }
    if (differing != nullptr) {
      return error::user_error_with_hint(
          fmt::format("The state file maps resourceId '{}' to workspace '{}', but the current workspace is '{}'.",
                      resource_id, *differing, workspace_id),
          "Pass a state that matches the workspace (e.g. a different --name/--state), or log in to the matching "
          "workspace.");
    }
  }
  return {};
}

// Runs check_state_workspace again, so the function can be called without an earlier check. It
// works on a copy, leaving the loaded state untouched.
Result<SavedState> anchor_workspace(const std::optional<SavedState>& state, std::string_view workspace_id,
                                    const nlohmann::json& intents) {
  if (state) BRV_TRY_STATUS(check_state_workspace(*state, workspace_id));
  BRV_TRY(std::string anchor, find_workspace_anchor(intents));
  SavedState anchored = state ? *state : SavedState{};
  // An anchor that is already mapped keeps its pointer, whatever its type. A new one gets a space
  // pointer whose id and spaceId are both the workspace id.
  if (anchored.resource_id_to_resource_pointers.count(anchor) == 0) {
    std::string id(workspace_id);
    anchored.resource_id_to_resource_pointers[anchor] = nlohmann::json{{"id", id}, {"spaceId", id}, {"type", "space"}};
  }
  return anchored;
}

}  // namespace brv::commands::brivel_as_code
