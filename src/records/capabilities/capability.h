#pragma once

// A worker's capabilities as the workers endpoints describe them, and the
// four answers that carry them:
//
//   auto r = records::read_bytes<ListCapabilitiesResponse>(body);
//   if (!r) return CliError::json("Failed to parse list capabilities response", ...);
//
// Read with records/record_reader.h, written with records/record_writer.h.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/record_fwd.h"

namespace brv::records {

// The `_tag` values that the program compares, exactly and case-sensitively.
// Any other value is a capability of a kind without a name here.
namespace capability_kind {
inline constexpr std::string_view kWebhook = "webhook";
inline constexpr std::string_view kSync = "sync";
inline constexpr std::string_view kAiConnector = "ai_connector";
inline constexpr std::string_view kCustomBlock = "custom_block";
inline constexpr std::string_view kTool = "tool";
inline constexpr std::string_view kOauth = "oauth";
inline constexpr std::string_view kAction = "action";
}  // namespace capability_kind

// State the service keeps for a capability.
struct CapabilityState {
  std::optional<std::vector<std::string>> unique_webhook_ids;  // webhook: one ID per derived URL
  std::optional<std::string> definition_id;                    // custom block: the deployed definition
};
BRV_DECLARE_RECORD(CapabilityState);

// The summary of a workflow; its presence makes a capability a workflow.
struct WorkflowCapabilitySummary {
  bool disabled = false;  // paused; false when not given
  std::string name;
  std::string description;
  std::vector<std::string> trigger_types;
  std::optional<nlohmann::json> manual_input_schema;      // null reads as absent
  std::optional<std::vector<nlohmann::json>> connections;  // each held as read
};
BRV_DECLARE_RECORD(WorkflowCapabilitySummary);

struct Capability {
  std::string tag;  // `_tag`: the kind, held as sent (see capability_kind)
  std::string key;  // the capability's name within the worker
  std::optional<CapabilityState> state;
  std::optional<WorkflowCapabilitySummary> workflow_data;
  std::vector<std::string> webhook_urls;  // empty when not given
  std::optional<nlohmann::json> config;   // null reads as absent
};
BRV_DECLARE_RECORD(Capability);

// A capability as returned after it was disabled or enabled.
struct CapabilityWithDisabled {
  std::string tag;  // `_tag`
  std::string key;
  std::optional<bool> disabled;
};
BRV_DECLARE_RECORD(CapabilityWithDisabled);

struct ListCapabilitiesResponse {
  std::vector<Capability> capabilities;
  std::optional<std::string> webhook_base_url;
};
BRV_DECLARE_RECORD(ListCapabilitiesResponse);

// The same members as ListCapabilitiesResponse: the capabilities of the
// deployment just built.
struct FetchAndSaveCapabilitiesResponse {
  std::vector<Capability> capabilities;
  std::optional<std::string> webhook_base_url;
};
BRV_DECLARE_RECORD(FetchAndSaveCapabilitiesResponse);

struct UpdateCapabilityDisabledResponse {
  CapabilityWithDisabled capability;
};
BRV_DECLARE_RECORD(UpdateCapabilityDisabledResponse);

struct UpdateWebhookSyncVerificationEnabledResponse {
  Capability capability;
};
BRV_DECLARE_RECORD(UpdateWebhookSyncVerificationEnabledResponse);

}  // namespace brv::records
