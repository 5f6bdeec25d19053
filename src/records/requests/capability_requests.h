#pragma once

// Request bodies of the internal API calls about a worker's capabilities:
// runs, sync control, pausing, webhook verification, run history and OAuth.
// Written compactly with records::to_compact (members in declaration order,
// an absent optional member left out).

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "records/record_fwd.h"

namespace brv::records {

// A capability run. `args` is written as given, null included; `stream` is
// false for a plain run and true for the streamed exec run.
struct RunCapabilityRequest {
  std::string worker_id;
  std::string capability_key;
  nlohmann::json args;
  bool stream = false;
};
BRV_DECLARE_RECORD(RunCapabilityRequest);

// A sync dry run: the same call with `context` in place of `args`.
struct SyncDryRunRequest {
  std::string worker_id;
  std::string capability_key;
  nlohmann::json context;
  bool stream = false;
};
BRV_DECLARE_RECORD(SyncDryRunRequest);

// Forcing a sync run, reading and resetting a sync's state.
struct CapabilityKeyRequest {
  std::string worker_id;
  std::string capability_key;
};
BRV_DECLARE_RECORD(CapabilityKeyRequest);

// Pausing (`disabled` true) or resuming a capability of the kind
// `capabilityType` ("sync", "workflow", "ai_connector").
struct UpdateCapabilityDisabledRequest {
  std::string worker_id;
  std::string capability_key;
  std::string capability_type;
  bool disabled = false;
};
BRV_DECLARE_RECORD(UpdateCapabilityDisabledRequest);

struct UpdateWebhookSyncVerificationEnabledRequest {
  std::string worker_id;
  std::string capability_key;
  bool enabled = false;
};
BRV_DECLARE_RECORD(UpdateWebhookSyncVerificationEnabledRequest);

struct ListRunsRequest {
  std::string worker_id;
  std::uint64_t page_size = 0;
  std::optional<std::string> cursor;  // left out when absent
};
BRV_DECLARE_RECORD(ListRunsRequest);

struct GetRunLogsRequest {
  std::string worker_id;
  std::string run_id;
};
BRV_DECLARE_RECORD(GetRunLogsRequest);

// Starting an OAuth flow and reading its token.
struct OauthCapabilityRequest {
  std::string worker_id;
  std::string oauth_capability_key;
};
BRV_DECLARE_RECORD(OauthCapabilityRequest);

}  // namespace brv::records
