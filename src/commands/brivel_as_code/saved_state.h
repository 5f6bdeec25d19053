#pragma once

// The saved state of an as-code project: which platform object each of the
// project's resource IDs was mapped to, and a note on the last successful
// apply. Declared once as records; the file text is their pretty form.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "error/result.h"
#include "records/record_fwd.h"

namespace brv::commands::brivel_as_code {

// Resource ID to resource pointer (a JSON value, normally an object with
// "type", "id" and "spaceId"), in ascending byte order of the IDs.
using ResourcePointers = std::map<std::string, nlohmann::json>;

// The binding and bookkeeping of the last successful apply.
struct StateMeta {
  std::string workspace_id;
  std::uint64_t last_applied_at_ms = 0;
  std::optional<std::string> last_script;
  std::map<std::string, std::uint64_t> created_record_counts;

  bool operator==(const StateMeta&) const = default;
};
BRV_DECLARE_RECORD(StateMeta);

// The state as held in memory and as written.
struct SavedState {
  ResourcePointers resource_id_to_resource_pointers;
  std::optional<StateMeta> meta;

  bool operator==(const SavedState&) const = default;
};
BRV_DECLARE_RECORD(SavedState);

// A state file as read: the pointers, the two legacy mappings that loading
// folds into pointers (never written), and the meta (null reads as none).
// Unknown members are passed over.
struct RawState {
  ResourcePointers resource_id_to_resource_pointers;
  std::map<std::string, nlohmann::json> resource_id_to_pointer_mappings;
  std::map<std::string, nlohmann::json> resource_id_to_property_id_mappings;
  std::optional<StateMeta> meta;

  bool operator==(const RawState&) const = default;
};
BRV_DECLARE_RECORD(RawState);

// The text of a state file: pretty JSON, keys in byte order, no line feed
// after the closing brace. A failure is the writer's error.
Result<std::string> serialize_state_file(const SavedState& state);

}  // namespace brv::commands::brivel_as_code
